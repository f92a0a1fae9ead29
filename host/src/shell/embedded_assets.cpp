#include "shell/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace rarezaru::shell {

const packed_asset* find_asset(asset_table table, std::string_view path) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const packed_asset& asset) { return asset.path == path; });
    return found == table.end() ? nullptr : &*found;
}

std::optional<std::string> unpack(const packed_asset& asset) {
    std::string bytes(asset.size, '\0');
    std::size_t decoded_size = bytes.size();
    // The buffer holds exactly the recorded size: longer output fails the call, shorter is caught below.
    const auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
    return bytes;
}

}  // namespace rarezaru::shell
