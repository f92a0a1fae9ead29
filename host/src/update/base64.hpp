#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::update {

// Standard base64 with padding. Decoding is strict: no blanks or line breaks, a length that is a
// multiple of four, padding only at the end; anything else gives nothing.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

}  // namespace rarezaru::update
