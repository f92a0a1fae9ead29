#include "commands/platform.hpp"

#include "commands/utf8.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace rarezaru::commands::platform {
namespace {

std::optional<std::filesystem::path> absolute_folder_from(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path folder(value);
    // The XDG base directory rules ignore relative paths in these variables.
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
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

}  // namespace rarezaru::commands::platform
