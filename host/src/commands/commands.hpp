#pragma once

#include "commands/command_result.hpp"

#include <filesystem>
#include <vector>

namespace rarezaru::commands {

// What the program's own commands read from the machine. lcu_get and live_get themselves are the
// connectors (connectors.hpp), given their settings by the program at start-up. All three block for
// up to their time limits, and read_meta may read and parse megabytes: run them on a worker, never
// on the UI thread.

// The lockfile candidates of the program: the path REVAVUZAD_EVIDIRAD names, then the install
// folders of the platform that runs (none on Linux).
std::vector<std::filesystem::path> program_lockfile_candidates();

// read_meta over the program's own folders (local application data, beside the executable, and on
// platforms where that makes sense the working folder).
command_result read_meta();

}  // namespace rarezaru::commands
