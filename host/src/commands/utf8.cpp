/*
 * Validates UTF-8 and trims Unicode white space from both ends without copying. Both public
 * functions step by sequence_length, whose 0 marks a malformed sequence: validation then refuses
 * the text, while trimming stops and leaves those bytes in place. decode does no checks and needs
 * a length that sequence_length has accepted.
 */
#include "commands/utf8.hpp"

#include <cstddef>

namespace rarezaru::commands {
namespace {

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Length of the well-formed sequence starting at `i`, or 0 when it is malformed (RFC 3629, table 3-7
// of the Unicode standard: the second byte's range depends on the lead byte).
std::size_t sequence_length(std::string_view text, std::size_t i) {
    const unsigned char lead = byte_at(text, i);
    if (lead < 0x80U) return 1;
    std::size_t length = 0;
    unsigned char second_low = 0x80U;
    unsigned char second_high = 0xBFU;
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0, as
    // do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        if (lead == 0xE0U) second_low = 0xA0U;   // overlong
        if (lead == 0xEDU) second_high = 0x9FU;  // surrogates
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        if (lead == 0xF0U) second_low = 0x90U;   // overlong
        if (lead == 0xF4U) second_high = 0x8FU;  // past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this test also keeps the reads below
    // within bounds.
    if (text.size() - i < length) return 0;
    const unsigned char second = byte_at(text, i + 1);
    if (second < second_low || second > second_high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!is_continuation(byte_at(text, i + k))) return 0;
    }
    return length;
}

char32_t decode(std::string_view text, std::size_t i, std::size_t length) {
    static constexpr unsigned char lead_masks[] = {0, 0x7FU, 0x1FU, 0x0FU, 0x07U};
    // The mask, picked by length, strips the lead byte's marker bits. For E2 80 89: 0xE2 & 0x0F is
    // 2, then 0x80, then 0x2009, a white space.
    char32_t code = byte_at(text, i) & lead_masks[length];
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte_at(text, i + k) & 0x3FU);
    return code;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string_view trim_unicode_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = sequence_length(text, begin);
        if (length == 0 || !is_white_space(decode(text, begin, length))) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Steps back from the last byte over continuation bytes to a possible lead. The sequence
        // found there must fill the whole span: in "a \x80" the space has length 1 but the span is
        // 2, so trimming stops. A length of 0 never matches either, which keeps it from decode.
        std::size_t start = end - 1;
        while (start > begin && is_continuation(byte_at(text, start))) --start;
        const std::size_t length = sequence_length(text, start);
        if (length != end - start || !is_white_space(decode(text, start, length))) break;
        end = start;
    }
    // The result points into the caller's text and is empty when all of it was white space.
    return text.substr(begin, end - begin);
}

}  // namespace rarezaru::commands
