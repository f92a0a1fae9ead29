#include "platform/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace rarezaru::platform {
namespace {

install_failure system_failure(const std::string& what) { return install_failure{what + ": " + std::strerror(errno)}; }

// Removes the temporary file unless it was renamed into place.
class temporary_file {
public:
    explicit temporary_file(std::string path) : path_(std::move(path)) {}
    ~temporary_file() {
        if (!kept_) ::unlink(path_.c_str());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<install_failure> install_artifact(const std::filesystem::path& executable, std::string_view artifact) {
    struct stat old_file {};
    if (::stat(executable.c_str(), &old_file) != 0) return system_failure("cannot read " + executable.string());
    if (!S_ISREG(old_file.st_mode)) return install_failure{executable.string() + " is not a regular file"};

    // Beside the executable, so that the rename stays within one file system and is atomic.
    std::string name = ".";  // appended piece by piece: "." + string trips a false -Wrestrict in GCC 12
    name += executable.filename().string();
    name += ".update-XXXXXX";
    const std::string pattern = (executable.parent_path() / name).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return system_failure("cannot create a file in " + executable.parent_path().string());
    temporary_file temporary(path.data());

    // The new program keeps the old one's permission bits, and can be run by whoever could run it.
    const mode_t mode = (old_file.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) | S_IXUSR |
                        ((old_file.st_mode & S_IRGRP) ? S_IXGRP : 0) | ((old_file.st_mode & S_IROTH) ? S_IXOTH : 0);
    const bool written = write_all(fd, artifact) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int saved_errno = errno;
    if (::close(fd) != 0 && written) return system_failure("cannot write the new program");
    if (!written) {
        errno = saved_errno;
        return system_failure("cannot write the new program");
    }
    if (::rename(path.data(), executable.c_str()) != 0) return system_failure("cannot replace " + executable.string());
    temporary.keep();

    // Make the rename itself durable; the update has happened whether or not this succeeds.
    if (const int folder = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

}  // namespace rarezaru::platform
