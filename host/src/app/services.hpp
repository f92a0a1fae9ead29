#pragma once

#include "shell/service.hpp"
#include "update/updater.hpp"

#include <memory>

// The program's services besides the commands (command_service.hpp) and the window's own, which the
// shell's backend adds.
namespace rarezaru::host {

// exit {"code": 0-255}, restart {}.
std::unique_ptr<shell::service> make_process_service();

// The self-update service: check {} answers the offer ({version, currentVersion, notes?, date?})
// or null; download and download_and_install {version, channel?} send "Started", "Progress" and
// "Finished" events to the page's channel; install {version} installs what download verified.
std::unique_ptr<shell::service> make_update_service(std::shared_ptr<update::updater> updater);

}  // namespace rarezaru::host
