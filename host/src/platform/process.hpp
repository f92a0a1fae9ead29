#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The program's own start: how it was launched, and launching it again after an update.
namespace rarezaru::platform {

// How the program was started, read before anything runs: a restart after an update must start
// the file now at that path, not the replaced one that the system's link to the running image
// keeps pointing to.
struct launch {
    std::filesystem::path executable;  // empty when it cannot be determined
    std::vector<std::string> arguments;
};

launch current_launch();

// Starts a new copy of the program, which outlives this one; the failure text when it cannot.
// A copy rather than replacing this process's image in place: this process still owns the web
// view's helper processes, and a new image would never reap them.
std::optional<std::string> start_again(const launch& current);

// Windows only: opens `file` through the shell's "open" verb with `arguments` (an installer hands
// over this way); the failure carries the system's own text. Nothing once it has started.
std::optional<std::string> open_with_shell(const std::filesystem::path& file, const std::vector<std::string>& arguments);

}  // namespace rarezaru::platform
