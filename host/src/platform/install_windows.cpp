#include "platform/install_common.hpp"

#include "platform/process.hpp"
#include "platform/system_text_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace rarezaru::platform {
namespace {

install_failure system_failure(const std::string& what) {
    return install_failure{what + ": " + windows::error_text(::GetLastError())};
}

}  // namespace

// Opened with the right to rename it, so that it is renamed through its own handle once verified,
// and sharing reading only: while the download holds it, no one else can write, rename or remove
// it, which also tells it from the leftover of a run that has ended.
std::variant<download_file, install_failure> download_file::create(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return install_failure{"cannot create " + folder.string() + ": " + error.message()};
    std::random_device random;
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += stem;
        name += ".update-";
        for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
        std::filesystem::path path = folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
        const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(path.c_str());
            return install_failure{"cannot create a file in " + folder.string() + ": " + std::strerror(errno)};
        }
        return download_file(fd, std::move(path));
    }
    return system_failure("cannot create a file in " + folder.string());
}

void download_file::keep() {
    if (fd_ >= 0) ::_close(std::exchange(fd_, -1));
}

void download_file::discard() {
    if (fd_ < 0) return;
    ::_close(fd_);
    ::DeleteFileW(path_.c_str());
    fd_ = -1;
}

bool download_file::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = ::_write(fd_, bytes.data(), chunk);
        if (written < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Through the open handle: the file renamed is the file verified, whatever its old name holds.
std::optional<install_failure> download_file::rename_to(const std::string& file_name) {
    const std::filesystem::path renamed = path_.parent_path() / std::filesystem::path(std::u8string(file_name.begin(), file_name.end()));
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    const std::wstring& name = renamed.native();
    // The record ends in the name, of any length.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
    if (::_commit(fd_) != 0 || !::SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) {
        return system_failure("cannot write " + renamed.string());
    }
    path_ = renamed;
    return std::nullopt;
}

// The same file: the same volume and the same file index.
bool download_file::is_named(const std::filesystem::path& path) const {
    const auto open = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    const HANDLE named = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (fd_ < 0 || open == INVALID_HANDLE_VALUE || named == INVALID_HANDLE_VALUE) {
        if (named != INVALID_HANDLE_VALUE) ::CloseHandle(named);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same = ::GetFileInformationByHandle(open, &a) && ::GetFileInformationByHandle(named, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(named);
    return same;
}

// A download in progress holds its file open without sharing deletion, so removing it fails; a
// leftover of a run that ended is removed.
void remove_abandoned_downloads(const std::filesystem::path& folder, const std::string& stem) {
    const std::string prefix = "." + stem + ".update-";
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::u8string wide_name = entry->path().filename().u8string();
        const std::string name(wide_name.begin(), wide_name.end());
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        const DWORD attributes = ::GetFileAttributesW(entry->path().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
            continue;
        }
        ::DeleteFileW(entry->path().c_str());
    }
}

std::variant<mapped_file, install_failure> mapped_file::of(const download_file& file) {
    // The download's own handle, not whatever its path names by now.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.descriptor()));
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &size)) return system_failure("cannot read " + file.path().string());
    if (size.QuadPart == 0) return mapped_file(nullptr, 0);  // nothing to map; an empty view
    const HANDLE mapping = ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* data = mapping ? ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    const DWORD error = ::GetLastError();
    if (mapping) ::CloseHandle(mapping);  // the view keeps the mapping
    if (data == nullptr) {
        ::SetLastError(error);
        return system_failure("cannot read " + file.path().string());
    }
    return mapped_file(data, static_cast<std::size_t>(size.QuadPart));
}

mapped_file::mapped_file(mapped_file&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

mapped_file::~mapped_file() {
    if (data_) ::UnmapViewOfFile(data_);
}

std::optional<install_failure> install_artifact(const std::filesystem::path&, download_file&) {
    return install_failure{"a Windows build is updated by its installer, not by replacing its program file"};
}

// The NSIS installer, in passive mode: it shows its progress, asks nothing, waits until this program
// has ended before it replaces any file, and starts the installed program when it is done.
std::optional<install_failure> hand_installer_over(download_file& installer, const std::string& file_name) {
    if (auto failed = place_installer(installer, file_name)) return failed;
    if (auto failed = open_with_shell(installer.path(), {"/PASSIVE"})) return install_failure{std::move(*failed)};
    return std::nullopt;
}

}  // namespace rarezaru::platform
