#pragma once

#include "commands/command_result.hpp"
#include "host_settings.hpp"
#include "shell/service.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace rarezaru::host {

// The bodies of the commands. The program uses the real ones; tests pass their own to see
// what runs, where and with which argument.
struct command_bodies {
    std::function<commands::command_result(std::string_view path)> lcu_get;
    std::function<commands::command_result(std::string_view path)> live_get;
    std::function<commands::command_result()> read_meta;
    std::function<commands::command_result(const nlohmann::json& set)> send_item_set;
};

// The real commands, connecting where the settings say and trusting their root.
command_bodies real_command_bodies(host_settings settings);

// The service of the host's commands: lcu_get and live_get fetch their "path", read_meta reads the
// statistics file, send_item_set writes its "set" into the game client. All run as tasks that answer
// when done, so no command holds the UI thread.
std::unique_ptr<shell::service> make_command_service(command_bodies bodies);

}  // namespace rarezaru::host
