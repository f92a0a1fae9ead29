#pragma once

#include "commands/command_result.hpp"

#include <filesystem>
#include <vector>

namespace rarezaru::commands {

// What the program's own commands read from the machine. lcu_get and live_get themselves are the
// connectors (connectors.hpp), given their settings by the program at start-up.

// The lockfile candidates of the program: the path REVAVUZAD_EVIDIRAD names, then the install folders.
std::vector<std::filesystem::path> program_lockfile_candidates();

// read_meta over the program's own folders (local application data, the working folder, beside
// the executable).
command_result read_meta();

}  // namespace rarezaru::commands
