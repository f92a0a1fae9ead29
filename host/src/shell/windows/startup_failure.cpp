#include "shell/windows/startup_failure.hpp"

#include "platform/system_text_windows.hpp"

#include <windows.h>

namespace rarezaru::shell::windows {

std::wstring startup_failure_text(startup_failure_kind kind, std::string_view description) {
    // The description is the host's own UTF-8; a byte that is not is shown as the replacement
    // character rather than losing the whole line.
    const auto wide = platform::windows::wide_from_utf8(description);
    // Installing the runtime would not bring back a file of Rarezaru's own installation.
    const std::wstring what_to_do =
        kind == startup_failure_kind::loader_missing
            ? L"Rarezaru shows its window through the WebView2 Runtime, and a file of its own that "
              L"starts the runtime is missing. Install Rarezaru again from its installer; if the "
              L"WebView2 Runtime is missing too, get it from https://developer.microsoft.com/microsoft-edge/webview2/.\n\n"
            : L"Rarezaru shows its window through the WebView2 Runtime, which could not be started.\n\n"
              L"Install the WebView2 Runtime from https://developer.microsoft.com/microsoft-edge/webview2/ "
              L"and start Rarezaru again.\n\n";
    return what_to_do + L"error while running rarezaru: " + wide.value_or(L"\uFFFD");
}

std::string runtime_failure_description(long result) {
    return "the WebView2 Runtime is missing or cannot start: " +
           platform::windows::error_text(static_cast<unsigned long>(result));
}

void show_startup_failure(startup_failure_kind kind, std::string_view description) {
    const std::wstring text = startup_failure_text(kind, description);
    ::MessageBoxW(nullptr, text.c_str(), L"Rarezaru", MB_OK | MB_ICONERROR);
}

}  // namespace rarezaru::shell::windows
