/*
 * Binds the lockfile search and the meta reader to this machine by handing them an environment
 * variable's text and the platform's folders.
 */
#include "commands/commands.hpp"

#include "commands/lockfile.hpp"
#include "commands/meta_reader.hpp"
#include "commands/text_file.hpp"
#include "platform/platform.hpp"

namespace rarezaru::commands {

std::vector<std::filesystem::path> program_lockfile_candidates() {
    return lockfile_candidates(environment_text("REVAVUZAD_EVIDIRAD"), platform::game_install_folders());
}

command_result read_meta() {
    const auto search_list = meta_search_list(
        {platform::local_app_data_folder(), platform::executable_path(), platform::statistics_beside_working_folder()});
    // Calls the overload that takes a search list.
    return read_meta(search_list);
}

}  // namespace rarezaru::commands
