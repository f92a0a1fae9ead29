#include "platform/install.hpp"

#include <fcntl.h>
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

}  // namespace

std::variant<download_file, install_failure> download_file::create(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return install_failure{"cannot create " + folder.string() + ": " + error.message()};
    std::string name = ".";  // appended piece by piece: "." + string trips a false -Wrestrict in GCC 12
    name += stem;
    name += ".update-XXXXXX";
    const std::string pattern = (folder / name).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return system_failure("cannot create a file in " + folder.string());
    return download_file(fd, std::filesystem::path(path.data()));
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

void download_file::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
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

std::variant<mapped_file, install_failure> mapped_file::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return system_failure("cannot read " + path.string());
    struct stat file {};
    if (::fstat(fd, &file) != 0) {
        const auto failed = system_failure("cannot read " + path.string());
        ::close(fd);
        return failed;
    }
    const auto size = static_cast<std::size_t>(file.st_size);
    if (size == 0) {  // nothing to map; an empty view
        ::close(fd);
        return mapped_file(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int saved_errno = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        errno = saved_errno;
        return system_failure("cannot read " + path.string());
    }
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
    if (::fchmod(artifact.fd_, mode) != 0 || ::fsync(artifact.fd_) != 0) return system_failure("cannot write the new program");
    // Beside the executable, so that the rename stays within one file system and is atomic.
    if (::rename(artifact.path_.c_str(), executable.c_str()) != 0) return system_failure("cannot replace " + executable.string());
    ::close(std::exchange(artifact.fd_, -1));  // renamed into place: nothing left to remove

    // Make the rename itself durable; the update has happened whether or not this succeeds.
    if (const int folder = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

}  // namespace rarezaru::platform
