#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rarezaru::shell {

// One file of the interface, compiled into the program Brotli-compressed by the asset packer.
struct packed_asset {
    std::string_view path;       // absolute path under the app origin, e.g. "/index.html"
    std::string_view mime_type;  // the Content-Type it is served with
    std::size_t size;            // length once decompressed
    std::span<const unsigned char> brotli;
};

using asset_table = std::span<const packed_asset>;

// Exact path match: "/index.html" finds the document, "index.html" and "/index.html/" do not.
const packed_asset* find_asset(asset_table table, std::string_view path);

// The asset's bytes, or nothing when the compressed data is damaged or does not decompress to
// exactly the recorded size.
std::optional<std::string> unpack(const packed_asset& asset);

}  // namespace rarezaru::shell
