#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::tools {

// The Content-Type an interface file is served with, chosen by its extension; nothing for an
// extension the packer does not know, so a stray file fails the build instead of being sniffed.
std::optional<std::string_view> mime_type_for(std::string_view path);

struct packed_file {
    std::string path;  // absolute path under the app origin, e.g. "/assets/logo.svg"
    std::string mime_type;
    std::size_t size;     // length before compression
    std::string brotli;   // the compressed bytes
};

// Compresses one file at the highest quality; nothing when the file's type is unknown.
std::optional<packed_file> pack_file(std::string path, std::string_view bytes);

// C++ source defining `function_name` (qualified, e.g. "rarezaru::embedded::ui_assets") as a
// function that returns the table of the given files, in the form shell/embedded_assets.hpp reads.
std::string asset_table_source(const std::vector<packed_file>& files, std::string_view function_name);

}  // namespace rarezaru::tools
