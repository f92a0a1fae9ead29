#include "platform/install.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace rarezaru::platform {
namespace {

install_failure system_failure(const std::string& what) { return install_failure{what + ": " + std::strerror(errno)}; }

// The name a download of `stem` is written under, less its six random characters.
std::string download_name_prefix(const std::string& stem) {
    std::string name = ".";  // appended piece by piece: "." + string trips a false -Wrestrict in GCC 12
    name += stem;
    name += ".update-";
    return name;
}

const std::string changed_after_check = "the update's file was changed after its check; nothing was installed";

// Puts the artifact at `artifact` in the place of `executable` so that it can still be undone: the
// two are exchanged, and the old program then waits under the artifact's name. Where the file
// system cannot exchange, the old program is kept under a second name of its own instead. The
// result is the name the old program is reachable under, or the failure (nothing changed then).
std::variant<std::filesystem::path, install_failure> swap_into_place(const std::filesystem::path& artifact,
                                                                     const std::filesystem::path& executable) {
    if (::renameat2(AT_FDCWD, artifact.c_str(), AT_FDCWD, executable.c_str(), RENAME_EXCHANGE) == 0) return artifact;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return system_failure("cannot replace " + executable.string());
    std::filesystem::path previous = artifact;
    previous += ".previous";
    if (::link(executable.c_str(), previous.c_str()) != 0) return system_failure("cannot replace " + executable.string());
    if (::rename(artifact.c_str(), executable.c_str()) != 0) {
        const auto failed = system_failure("cannot replace " + executable.string());
        ::unlink(previous.c_str());
        return failed;
    }
    return previous;
}

}  // namespace

void remove_abandoned_downloads(const std::filesystem::path& folder, const std::string& stem) {
    const std::string prefix = download_name_prefix(stem);
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) candidates.push_back(entry->path());
    }
    for (const auto& path : candidates) {
        // Never follows a link and never waits on a pipe: only a plain file is a download.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat file {};
        // A download in progress, of this run or another, holds its file locked.
        if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
}

std::variant<download_file, install_failure> download_file::create(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return install_failure{"cannot create " + folder.string() + ": " + error.message()};
    const std::string pattern = (folder / (download_name_prefix(stem) + "XXXXXX")).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return system_failure("cannot create a file in " + folder.string());
    // Held until the file is closed, by this process or by its end, however it ends.
    ::flock(fd, LOCK_EX);
    return download_file(fd, std::filesystem::path(path.data()));
}

void download_file::keep() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void download_file::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
}

std::optional<install_failure> download_file::rename_to(const std::string& file_name) {
    const std::filesystem::path renamed = path_.parent_path() / file_name;
    if (::fsync(fd_) != 0 || ::rename(path_.c_str(), renamed.c_str()) != 0) return system_failure("cannot write " + renamed.string());
    path_ = renamed;
    return std::nullopt;
}

bool download_file::is_named(const std::filesystem::path& path) const {
    struct stat named {};
    struct stat open {};
    return fd_ >= 0 && ::lstat(path.c_str(), &named) == 0 && ::fstat(fd_, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

bool download_file::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::variant<mapped_file, install_failure> mapped_file::of(const download_file& file) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) return system_failure("cannot read " + file.path().string());
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size == 0) return mapped_file(nullptr, 0);  // nothing to map; an empty view
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (data == MAP_FAILED) return system_failure("cannot read " + file.path().string());
    return mapped_file(data, size);
}

mapped_file::mapped_file(mapped_file&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

mapped_file::~mapped_file() {
    if (data_) ::munmap(data_, size_);
}

std::optional<install_failure> install_artifact(const std::filesystem::path& executable, download_file& artifact) {
    struct stat old_file {};
    if (::stat(executable.c_str(), &old_file) != 0) return system_failure("cannot read " + executable.string());
    if (!S_ISREG(old_file.st_mode)) return install_failure{executable.string() + " is not a regular file"};

    // The new program keeps the old one's permission bits, and can be run by whoever could run it.
    const mode_t mode = (old_file.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) | S_IXUSR |
                        ((old_file.st_mode & S_IRGRP) ? S_IXGRP : 0) | ((old_file.st_mode & S_IROTH) ? S_IXOTH : 0);
    if (::fchmod(artifact.descriptor(), mode) != 0 || ::fsync(artifact.descriptor()) != 0) return system_failure("cannot write the new program");
    // Beside the executable, so that the swap stays within one file system and is atomic.
    auto swapped = swap_into_place(artifact.path(), executable);
    if (const auto* failed = std::get_if<install_failure>(&swapped)) return *failed;
    const auto& previous = std::get<std::filesystem::path>(swapped);
    if (!artifact.is_named(executable)) {
        // Another file was put under the artifact's name after its check: the old program goes back.
        if (previous == artifact.path()) {
            ::renameat2(AT_FDCWD, artifact.path().c_str(), AT_FDCWD, executable.c_str(), RENAME_EXCHANGE);
        } else {
            ::rename(previous.c_str(), executable.c_str());
        }
        return install_failure{changed_after_check};
    }
    ::unlink(previous.c_str());  // the old program
    artifact.keep();  // in place: nothing left to remove

    // Make the rename itself durable; the update has happened whether or not this succeeds.
    if (const int folder = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

}  // namespace rarezaru::platform
