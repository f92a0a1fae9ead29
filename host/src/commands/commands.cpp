#include "commands/commands.hpp"

#include "commands/connectors.hpp"
#include "commands/lockfile.hpp"
#include "commands/meta_reader.hpp"
#include "commands/platform.hpp"
#include "config/settings.hpp"

namespace rarezaru::commands {

command_result lcu_get(std::string_view path) {
    // Built on every call: a client restarted with a new port and password is found at once.
    const auto candidates =
        lockfile_candidates(platform::environment_variable("REVAVUZAD_EVIDIRAD"), platform::game_install_folders());
    return lcu_get(path, candidates, settings::game_root_certificate);
}

command_result live_get(std::string_view path) {
    return live_get(path, live_origin, settings::game_root_certificate);
}

command_result read_meta() {
    const auto search_list = meta_search_list(
        {platform::local_app_data_folder(), platform::executable_path(), platform::statistics_beside_working_folder()});
    return read_meta(search_list);
}

}  // namespace rarezaru::commands
