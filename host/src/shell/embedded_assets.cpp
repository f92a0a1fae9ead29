/*
 * Turns a request path into a complete answer: a linear search finds the table entry, its Brotli
 * data is expanded into a new string, and that string leaves with a status and type. Failures
 * become short plain-text answers, so the caller has something to send either way. Nothing is
 * cached, so each request for a bundled path decompresses it again.
 */
#include "shell/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace rarezaru::shell {

const packed_asset* find_asset(asset_table table, std::string_view path) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const packed_asset& asset) { return asset.path == path; });
    // Points into the table's own storage, not a copy; the first entry wins if a path occurs
    // twice.
    return found == table.end() ? nullptr : &*found;
}

std::optional<std::string> unpack(const packed_asset& asset) {
    std::string bytes(asset.size, '\0');
    // Passed in as the room available, and overwritten with the number of bytes written.
    std::size_t decoded_size = bytes.size();
    // The buffer holds exactly the recorded size: longer output fails the call, shorter is caught below.
    const auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
    return bytes;
}

asset_answer plain_text_answer(int status, std::string_view reason, std::string body) {
    // Only the body is owned; `reason` stays a view, so its text must outlive the answer, as a
    // literal does.
    return {status, reason, "text/plain; charset=utf-8", std::move(body)};
}

asset_answer answer_asset_path(asset_table assets, std::string_view path) {
    const packed_asset* asset = find_asset(assets, path);
    if (!asset) return plain_text_answer(404, "Not Found", "not found");
    auto bytes = unpack(*asset);
    if (!bytes) return plain_text_answer(500, "Internal Server Error", "damaged asset");
    return {200, "OK", asset->mime_type, std::move(*bytes)};
}

std::vector<std::pair<std::string_view, std::string_view>> asset_answer_headers(const asset_answer& answer,
                                                                                std::string_view policy) {
    return {{"Content-Type", answer.mime_type}, {"X-Content-Type-Options", "nosniff"}, {"Content-Security-Policy", policy}};
}

}  // namespace rarezaru::shell
