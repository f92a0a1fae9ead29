#pragma once

// Packed assets for tests, without the asset packer: Brotli streams written by hand.

#include <cstdint>
#include <string>

namespace rarezaru::test {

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

}  // namespace rarezaru::test
