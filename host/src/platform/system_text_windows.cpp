/*
 * Converts text between UTF-8 and UTF-16, turns system error codes into messages and quotes
 * command-line arguments. Both conversions call the system twice, first to measure and then to
 * fill a string of that size. error_text relies on utf8_from_wide and falls back to a number when
 * no text results.
 */
#include "platform/system_text_windows.hpp"

#include <windows.h>

#include <climits>
#include <cstdio>

namespace rarezaru::platform::windows {

std::optional<std::wstring> wide_from_utf8(std::string_view text) {
    // The system call reports 0 for empty input, which would look like a failure below.
    if (text.empty()) return std::wstring();
    // The system call takes its lengths as int.
    if (text.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::string> utf8_from_wide(std::wstring_view text) {
    if (text.empty()) return std::string();
    if (text.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address in `buffer`, hence the cast. Inserts
    // are ignored because none are supplied. On failure the length is 0, which leads to the
    // hexadecimal text.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
        text.remove_suffix(1);
    }
    // Converted before the buffer is freed, since `text` only views it.
    auto narrow = utf8_from_wide(text);
    if (buffer) ::LocalFree(buffer);
    if (narrow && !narrow->empty()) return *narrow;
    char hex[32];
    std::snprintf(hex, sizeof hex, "system error 0x%08lx", code);
    return hex;
}

std::wstring quoted_argument(std::wstring_view argument) {
    // An empty argument still needs quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(argument);
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote are doubled so that it still closes.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

}  // namespace rarezaru::platform::windows
