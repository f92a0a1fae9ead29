// Stands in for the Windows installer in the update tests. Started as the update flow starts the
// real one, it writes the parameters on its command line (everything after its own name, exactly as
// given) as UTF-8 to "<its own path>.arguments", and ends. The file appears whole or not at all.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's name: quoted, or up to the first blank.
const wchar_t* parameters_of(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"') ++line;
        if (*line == L'"') ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

std::string utf8_of(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::string parameters = utf8_of(parameters_of(::GetCommandLineW()));
    const std::wstring record = self + L".arguments";
    const std::wstring part = record + L".part";
    const HANDLE file = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool wrote = ::WriteFile(file, parameters.data(), static_cast<DWORD>(parameters.size()), &written, nullptr) &&
                       written == parameters.size();
    ::CloseHandle(file);
    return wrote && ::MoveFileExW(part.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
