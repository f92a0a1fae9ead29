/*
 * Converts between bytes and padded base64 using OpenSSL's block functions. Decoding vets the text
 * before OpenSSL sees it and trims the result afterwards, because the block decoder counts padding
 * as data. Encoding only needs a buffer of the right size.
 */
#include "update/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace rarezaru::update {
namespace {

bool is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    // Ruling out empty text also keeps the index in the padding loop from wrapping below zero.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    // EVP_DecodeBlock skips blanks and accepts padding in odd places; the checks above and here
    // keep it to the one canonical form.
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), is_base64_char)) return std::nullopt;
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) != bytes.size()) return std::nullopt;
    // Each '=' was decoded as zero bits: "TQ==" gives three bytes, and a padding of 2 cuts them to
    // the single byte "M".
    bytes.resize(bytes.size() - padding);
    return bytes;
}

std::string encode_base64(std::string_view bytes) {
    // The extra byte holds the NUL that EVP_EncodeBlock appends: four input bytes reserve 9, and
    // the returned length of 8 drops it.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace rarezaru::update
