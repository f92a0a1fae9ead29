#pragma once

// A small interface bundle, packed as the program's own is, for the backend to serve.

#include "shell/embedded_assets.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rarezaru::test::windows {

// A Brotli stream that stores `bytes` as they are (one uncompressed meta-block, then the empty
// last one): enough for the asset table, which only the embedded assets' own reader reads.
inline std::string stored_brotli(const std::string& bytes) {
    std::string stream;
    if (!bytes.empty()) {
        // WBITS 16 (0), ISLAST 0, MNIBBLES 4 (00), MLEN-1 in 16 bits, ISUNCOMPRESSED 1, padded to a byte.
        const auto length = static_cast<std::uint32_t>(bytes.size() - 1);
        const std::uint32_t bits = (length << 4) | (1u << 20);
        stream += static_cast<char>(bits & 0xff);
        stream += static_cast<char>((bits >> 8) & 0xff);
        stream += static_cast<char>((bits >> 16) & 0xff);
        stream += bytes;
        stream += '\x03';  // ISLAST 1, ISLASTEMPTY 1
    } else {
        stream += '\x06';  // WBITS 16, ISLAST 1, ISLASTEMPTY 1
    }
    return stream;
}

struct bundled_file {
    std::string path;
    std::string mime_type;
    std::string content;
    std::string brotli = stored_brotli(content);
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
        table.push_back({file.path, file.mime_type, file.content.size(),
                         {reinterpret_cast<const unsigned char*>(file.brotli.data()), file.brotli.size()}});
    }
    return table;
}

inline const std::string policy = "default-src 'self'; script-src 'self'";

}  // namespace rarezaru::test::windows
