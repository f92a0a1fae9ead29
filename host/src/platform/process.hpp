#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Programs: how this one was launched, launching it again after an update, and running another to
// its end.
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

// How a program run to its end went.
struct finished_program {
    bool succeeded = false;    // it ended by itself with status 0
    std::string error_output;  // what it wrote on its standard error
};

// Runs the program `arguments` name (the first, a path: it is not searched for), with this
// process's environment and its standard output discarded, and waits for its end; the failure text
// when it cannot be started.
std::variant<finished_program, std::string> run_to_end(const std::vector<std::string>& arguments);

// Windows only: opens `file` through the shell's "open" verb with `arguments` (an installer hands
// over this way); the failure carries the system's own text. Nothing once it has started.
std::optional<std::string> open_with_shell(const std::filesystem::path& file, const std::vector<std::string>& arguments);

}  // namespace rarezaru::platform
