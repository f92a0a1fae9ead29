#include "platform/platform.hpp"

#include "platform/system_text_windows.hpp"

#include <windows.h>
// After windows.h, which these need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

namespace rarezaru::platform {
namespace {

class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    ~file_handle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    [[nodiscard]] HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A file on a disk that is neither a folder nor a device: the only kind a bounded read takes.
bool is_regular_file(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;  // pipes, consoles, character devices
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return false;  // volumes
    return (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

// A value that is not valid UTF-16 has no UTF-8 form, and is treated as unset.
std::optional<std::string> environment_variable(const char* name) {
    const auto wide_name = windows::wide_from_utf8(name);
    if (!wide_name) return std::nullopt;
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() != ERROR_SUCCESS) return std::nullopt;  // unset
            value.clear();                                              // set and empty
            break;
        }
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);  // too small: `length` is the size needed, with the terminator
    }
    return windows::utf8_from_wide(value);
}

// The known folder of per-user, machine-local application data, as the shell resolves it for the
// user running the program.
std::optional<std::filesystem::path> local_app_data_folder() {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(result) && folder != nullptr && *folder != L'\0') found = std::filesystem::path(folder);
    ::CoTaskMemFree(folder);
    return found;
}

// Long paths (beyond MAX_PATH) included: the buffer grows until the whole path fits.
// Both under the local application data folder: the web view's storage and its cache, like the
// downloaded updates, stay on this machine rather than roaming with the user's profile.
std::optional<app_folders> user_app_folders() {
    const auto local = local_app_data_folder();
    if (!local) return std::nullopt;
    const std::filesystem::path data = *local / std::filesystem::path(std::u8string(app_folder_name.begin(), app_folder_name.end()));
    return app_folders{data, data / "cache"};
}

// No earlier version ran on Windows, so there is nothing to carry over; the folders inherit the
// per-user access of the local application data folder.
void prepare_app_folders(const app_folders& folders) {
    std::error_code ignored;
    std::filesystem::create_directories(folders.cache, ignored);
    std::filesystem::create_directories(folders.data, ignored);
}

namespace {

bool has_stream(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void print_to_starting_console() {
    const bool out = has_stream(STD_OUTPUT_HANDLE);
    const bool err = has_stream(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

std::optional<std::filesystem::path> executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        if (path.size() >= 32768) return std::nullopt;  // longer than any Windows path
        path.resize(path.size() * 2);
    }
}

// Where the game client installs itself unless told otherwise, in the order they are tried.
std::vector<std::filesystem::path> game_install_folders() {
    return {LR"(C:\Riot Games\League of Legends)", LR"(D:\Riot Games\League of Legends)",
            LR"(C:\Program Files\Riot Games\League of Legends)"};
}

// A Windows program is started with its own folder as the working folder (by its shortcut, or
// from a console standing in it).
bool statistics_beside_working_folder() { return true; }

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // Sharing everything: the game keeps its lockfile open while it runs. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder does not open; a pipe or device opens and is refused below.
    const file_handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || !is_regular_file(file.get())) return std::nullopt;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        return std::nullopt;
    }

    // The file may grow after the size was read: read at most one byte past the limit to notice that.
    std::string content(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            if (length > max_bytes) return std::nullopt;
            content.resize(std::min(max_bytes + 1, content.size() * 2));
        }
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.size() - length, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file.get(), content.data() + length, wanted, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        length += got;
    }
    if (length > max_bytes) return std::nullopt;
    content.resize(length);
    return content;
}

}  // namespace rarezaru::platform
