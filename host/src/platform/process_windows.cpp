#include "platform/process.hpp"

#include "platform/platform.hpp"
#include "platform/system_text_windows.hpp"

#include <windows.h>
// After windows.h, which these need.
#include <shellapi.h>

namespace rarezaru::platform {
namespace {

// The arguments as one command line, each quoted as the receiving program's runtime parses them;
// nothing when one is not valid UTF-8.
std::optional<std::wstring> command_line(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (const auto& argument : arguments) {
        const auto wide = windows::wide_from_utf8(argument);
        if (!wide) return std::nullopt;
        if (!line.empty()) line += L' ';
        line += windows::quoted_argument(*wide);
    }
    return line;
}

}  // namespace

launch current_launch() {
    launch current;
    current.executable = executable_path().value_or(std::filesystem::path{});
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; arguments != nullptr && i < count; ++i) {
        // The system gave these as UTF-16 and takes them back so: an unpaired surrogate is kept
        // as far as UTF-8 can say it, replaced rather than dropped.
        current.arguments.push_back(windows::utf8_from_wide(arguments[i]).value_or("\xEF\xBF\xBD"));
    }
    ::LocalFree(arguments);
    return current;
}

std::optional<std::string> start_again(const launch& current) {
    const std::string name = current.executable.string();
    const auto line = command_line(current.arguments.empty() ? std::vector<std::string>{name} : current.arguments);
    if (!line) return "cannot start " + name + " again: an argument is not valid text";
    std::wstring mutable_line = *line;  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(current.executable.c_str(), mutable_line.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started)) {
        return "cannot start " + name + " again: " + windows::error_text(::GetLastError());
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return std::nullopt;
}

std::optional<std::string> open_with_shell(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    const std::string name = file.string();
    const auto parameters = command_line(arguments);
    if (!parameters) return "cannot open " + name + ": an argument is not valid text";
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // No error dialog: the failure goes back to the caller as text.
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpVerb = L"open";
    open.lpFile = file.c_str();
    open.lpParameters = parameters->c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&open)) return "cannot open " + name + ": " + windows::error_text(::GetLastError());
    return std::nullopt;
}

}  // namespace rarezaru::platform
