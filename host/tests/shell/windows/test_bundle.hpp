/*
 * Keeps three small files in one static list and builds from it the table an asset server is
 * given. The table's packed bytes are pointers into that list, which is made on first use and
 * lasts until the program ends.
 */
#pragma once

// A small interface bundle, packed as the program's own is, for the backend to serve.

#include "shell/embedded_assets.hpp"
#include "stored_brotli.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rarezaru::test::windows {

struct bundled_file {
    std::string path;
    std::string mime_type;
    std::string content;
    // Made from `content`, so it has to stay declared after it; the entries below give only the
    // first three values.
    std::string brotli = test::stored_brotli(content);
};

inline const std::vector<bundled_file>& bundle() {
    static const std::vector<bundled_file> files{
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Rarezaru</title><script src=\"app.js\"></script>"},
        {"/app.js", "text/javascript; charset=utf-8", "console.log('app');"},
        {"/style.css", "text/css; charset=utf-8", "body { margin: 0 }"},
    };
    return files;
}

inline std::vector<shell::packed_asset> packed_bundle() {
    std::vector<shell::packed_asset> table;
    for (const auto& file : bundle()) {
        // The size is that of the unpacked content, while the bytes are the packed ones.
        table.push_back({file.path,
                         file.mime_type,
                         file.content.size(),
                         {reinterpret_cast<const unsigned char*>(file.brotli.data()), file.brotli.size()}});
    }
    return table;
}

inline const std::string policy = "default-src 'self'; script-src 'self'";

}  // namespace rarezaru::test::windows
