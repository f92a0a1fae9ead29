#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the host asks of the operating system about files, folders and the environment. Each system
// implements these in its own file (platform_linux.cpp, ...), so the commands, the update library
// and the shell's core never call the system themselves and none knows which system runs; the
// display backend (shell/linux) is the one other place that does, through its toolkit.
namespace rarezaru::platform {

// An environment variable's bytes as the system holds them; nothing when it is unset.
std::optional<std::string> environment_variable(const char* name);

// The per-user, machine-local application data folder; nothing when it cannot be determined.
std::optional<std::filesystem::path> local_app_data_folder();

// The name of the program's own folder in each per-user place. The statistics collector, built
// without these libraries, spells it the same so that its file lands where the host reads it.
inline constexpr std::string_view app_folder_name = "Rarezaru";

// The program's own per-user folders, each named app_folder_name: `data` for what must last (the
// web view's storage, the statistics file), `cache` for what can be made again (the web view's
// cache, downloaded updates).
struct app_folders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

// Where the program's folders are for this user; nothing when the system names no per-user folder.
std::optional<app_folders> user_app_folders();

// Makes the program's folders, readable by this user alone, first carrying over the folders an
// earlier version kept under another name so that an existing install keeps its settings. A folder
// that cannot be made is left to whoever writes there to report.
void prepare_app_folders(const app_folders& folders);

// The running executable's own path; nothing when it cannot be determined.
std::optional<std::filesystem::path> executable_path();

// Makes what the program prints next (--help, --version, a failure) reach the console it was
// started from. A Windows GUI program started from a console gets no streams of its own, so it
// attaches to that console, only for this, since a program attached to a console ends when that
// console is closed; a stream already redirected to a file or a pipe stays so. Elsewhere the
// streams are there already and nothing changes.
void print_to_starting_console();

// The folders the game client installs itself in by default, where its lockfile lives; none on a
// system the game client does not run on.
std::vector<std::filesystem::path> game_install_folders();

// Whether "data" and "../data" under the working folder are places for the statistics file: only
// where the program is started from its own folder.
bool statistics_beside_working_folder();

// The whole content of a regular file of at most `max_bytes` bytes; nothing when it cannot be
// opened or read, is anything but a regular file, or is larger. The check is made on the opened
// file, not on its path, and opening never waits: a path that turns into a pipe or a device between
// a look and the open cannot hold the caller. Never reads more than max_bytes + 1 bytes.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace rarezaru::platform
