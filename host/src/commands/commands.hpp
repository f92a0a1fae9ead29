#pragma once

#include "commands/command_result.hpp"

#include <string_view>

namespace rarezaru::commands {

// The three bridge commands with the program's own settings (lockfile candidates from the
// environment and the install folders, the compiled-in game root certificate, the real folders).
// lcu_get and live_get block for up to their time limits, and read_meta may read and parse megabytes:
// run them on a worker, never on the UI thread.
command_result lcu_get(std::string_view path);
command_result live_get(std::string_view path);
command_result read_meta();

}  // namespace rarezaru::commands
