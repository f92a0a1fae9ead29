#include "platform/install.hpp"

#include "platform/system_text_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace rarezaru::platform {
namespace {

install_failure system_failure(const std::string& what) {
    return install_failure{what + ": " + windows::error_text(::GetLastError())};
}
install_failure runtime_failure(const std::string& what) { return install_failure{what + ": " + std::strerror(errno)}; }

// Where the running program's file goes while the new one takes its place: Windows lets a running
// program's file be renamed but not removed. The next update removes it, once that program ended.
std::filesystem::path set_aside_path(const std::filesystem::path& executable) {
    return executable.parent_path() / (L"." + executable.filename().wstring() + L".old");
}

}  // namespace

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
        const int fd = ::_wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) return download_file(fd, std::move(path));
        if (errno != EEXIST) break;
    }
    return runtime_failure("cannot create a file in " + folder.string());
}

download_file::download_file(download_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, {})) {}

download_file& download_file::operator=(download_file&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

download_file::~download_file() { discard(); }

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

// The running program's file cannot be replaced or removed, only renamed: it is renamed aside, then
// the new file renamed into its place. A failure at either step leaves the old program at its path.
std::optional<install_failure> install_artifact(const std::filesystem::path& executable, download_file& artifact) {
    const DWORD attributes = ::GetFileAttributesW(executable.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return system_failure("cannot read " + executable.string());
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return install_failure{executable.string() + " is not a regular file"};
    }
    // Only the file that was verified: checked while it is still open, as it must be closed to be
    // renamed (a file open for writing cannot be).
    if (!artifact.is_named(artifact.path())) return install_failure{"the update's file was changed after its check; nothing was installed"};
    if (::_commit(artifact.descriptor()) != 0) return runtime_failure("cannot write the new program");
    artifact.keep();
    const auto remove_artifact = [&artifact] { ::DeleteFileW(artifact.path().c_str()); };

    const std::filesystem::path aside = set_aside_path(executable);
    // Left by the update before this one; its program has ended since.
    if (!::DeleteFileW(aside.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        auto failed = system_failure("cannot remove the previous program " + aside.string());
        remove_artifact();
        return failed;
    }
    if (!::MoveFileExW(executable.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        auto failed = system_failure("cannot replace " + executable.string());
        remove_artifact();
        return failed;
    }
    if (!::MoveFileExW(artifact.path().c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH)) {
        auto failed = system_failure("cannot replace " + executable.string());
        ::MoveFileExW(aside.c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH);
        remove_artifact();
        return failed;
    }
    // Succeeds only when the old program is not running (a test, an update applied from outside it).
    ::DeleteFileW(aside.c_str());
    return std::nullopt;
}

// Debian packages exist only on Linux; a Windows build never hands one over.
std::filesystem::path package_folder() { return std::filesystem::temp_directory_path(); }

std::optional<install_failure> hand_package_to_installer(download_file&, const std::string&) {
    return install_failure{"a Debian package cannot be installed on Windows"};
}

}  // namespace rarezaru::platform
