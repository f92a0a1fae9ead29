#include "platform/platform.hpp"

#include <fcntl.h>
#include <pwd.h>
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

// The user's home folder: HOME, or where the user database puts it when HOME is unset.
std::optional<std::filesystem::path> home_folder() {
    if (auto home = absolute_folder_from("HOME")) return home;
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(entry->pw_dir);
}

// Versions up to 0.3 kept the web view's storage and cache in folders spelled in lower case.
constexpr const char* earlier_folder_name = "rarezaru";

// Moves what `earlier` holds into `now`: the whole folder when `now` does not exist yet, otherwise
// each entry `now` lacks (the statistics collector may have made `now` first). An entry in both
// stays where it is in `now`; `earlier` is removed once empty. Best effort: what cannot be moved
// stays where it was.
void carry_over(const std::filesystem::path& earlier, const std::filesystem::path& now) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(earlier, error))) return;
    // On a file system that ignores case the two names are one folder already.
    if (std::filesystem::exists(now, error) && std::filesystem::equivalent(earlier, now, error)) return;
    if (!std::filesystem::exists(now, error)) {
        std::filesystem::create_directories(now.parent_path(), error);
        std::filesystem::rename(earlier, now, error);
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(earlier, error)) {
        const auto target = now / entry.path().filename();
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) std::filesystem::rename(entry.path(), target, error);
    }
    std::filesystem::remove(earlier, error);  // only when empty
}

// Like `mkdir -p`, each folder it makes readable by this user alone, as the base folders should be.
void make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        ::mkdir(made.c_str(), 0700);
    }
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

std::optional<app_folders> user_app_folders() {
    auto data_home = absolute_folder_from("XDG_DATA_HOME");
    auto cache_home = absolute_folder_from("XDG_CACHE_HOME");
    if (!data_home || !cache_home) {
        const auto home = home_folder();
        if (!home) return std::nullopt;
        if (!data_home) data_home = *home / ".local" / "share";
        if (!cache_home) cache_home = *home / ".cache";
    }
    return app_folders{*data_home / app_folder_name, *cache_home / app_folder_name};
}

void prepare_app_folders(const app_folders& folders) {
    for (const auto& folder : {folders.data, folders.cache}) {
        carry_over(folder.parent_path() / earlier_folder_name, folder);
        make_private_folders(folder);
    }
}

void print_to_starting_console() {}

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
