#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text at the Windows boundary: the system speaks UTF-16, the host UTF-8. Used by the platform's
// Windows files only.
namespace rarezaru::platform::windows {

// UTF-8 as UTF-16; nothing when `text` is not valid UTF-8.
std::optional<std::wstring> wide_from_utf8(std::string_view text);

// UTF-16 as UTF-8; nothing when `text` is not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> utf8_from_wide(std::wstring_view text);

// The system's own text for an error code (GetLastError's), in UTF-8, without the line break the
// system ends it with; the code in hexadecimal when the system has no text for it.
std::string error_text(unsigned long code);

// One command-line argument quoted so that the C runtime's and CommandLineToArgvW's parsing give it
// back unchanged: backslashes are literal except before a quote.
std::wstring quoted_argument(std::wstring_view argument);

}  // namespace rarezaru::platform::windows
