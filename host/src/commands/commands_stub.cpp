// Placeholder until the connectors land; replaced by the real bodies.
#include "commands/commands.hpp"

namespace rarezaru::commands {
command_result lcu_get(std::string_view) { return command_result::failure("lockfile-not-found"); }
command_result live_get(std::string_view) { return command_result::failure("not built yet"); }
command_result read_meta() { return command_result::failure("no-meta"); }
}  // namespace rarezaru::commands
