#pragma once

#include <string_view>

namespace rarezaru::commands {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text without Unicode white space (the White_Space property, line ends included) at either end.
// The text must be valid UTF-8.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace rarezaru::commands
