#include "shell/windows/startup_failure.hpp"

#include "platform/system_text_windows.hpp"

#include <windows.h>

namespace rarezaru::shell::windows {

std::wstring startup_failure_text(std::string_view description) {
    // The description is the host's own UTF-8; a byte that is not is shown as the replacement
    // character rather than losing the whole line.
    const auto wide = platform::windows::wide_from_utf8(description);
    return L"Rarezaru shows its window through the WebView2 Runtime, which could not be started.\n\n"
           L"Install the WebView2 Runtime from https://developer.microsoft.com/microsoft-edge/webview2/ "
           L"and start Rarezaru again.\n\n"
           L"error while running rarezaru: " +
           wide.value_or(L"\uFFFD");
}

std::string runtime_failure_description(long result) {
    return "the WebView2 Runtime is missing or cannot start: " + platform::windows::error_text(static_cast<unsigned long>(result));
}

void show_startup_failure(std::string_view description) {
    const std::wstring text = startup_failure_text(description);
    ::MessageBoxW(nullptr, text.c_str(), L"Rarezaru", MB_OK | MB_ICONERROR);
}

}  // namespace rarezaru::shell::windows
