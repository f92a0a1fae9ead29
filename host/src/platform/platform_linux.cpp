#include "platform/platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace rarezaru::platform {
namespace {

std::optional<std::filesystem::path> absolute_folder_from(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path folder(value);
    // The XDG base directory rules ignore relative paths in these variables.
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The XDG data folder is where per-user application data lives on Linux.
std::optional<std::filesystem::path> local_app_data_folder() {
    if (auto data_home = absolute_folder_from("XDG_DATA_HOME")) return data_home;
    if (auto home = absolute_folder_from("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
}

// The game client has no Linux build, so there is no install folder to look in; the lockfile is
// found through the environment variable alone.
std::vector<std::filesystem::path> game_install_folders() { return {}; }

// A Linux program is started from wherever its launcher stands (often the home folder), so "data"
// there, or one level up, holds nobody's statistics file.
bool statistics_beside_working_folder() { return false; }

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    const file_descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > max_bytes) return std::nullopt;

    // The file may grow after fstat: read at most one byte past the limit to notice that.
    std::string content(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            if (length > max_bytes) return std::nullopt;
            content.resize(std::min(max_bytes + 1, content.size() * 2));
        }
        const ssize_t got = ::read(file.get(), content.data() + length, content.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > max_bytes) return std::nullopt;
    content.resize(length);
    return content;
}

}  // namespace rarezaru::platform
