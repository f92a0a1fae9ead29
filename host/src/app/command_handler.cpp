#include "command_handler.hpp"

#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "contract/bridge.hpp"
#include "shell/arguments.hpp"

#include <memory>
#include <string>
#include <utility>

namespace rarezaru::host {

command_bodies real_command_bodies(host_settings settings) {
    // Shared by the bodies, which run on workers and only read it.
    auto shared = std::make_shared<const host_settings>(std::move(settings));
    return {[shared](std::string_view path) {
                return commands::lcu_get(path, shared->lockfile_candidates, shared->game_root_certificate);
            },
            [shared](std::string_view path) {
                return commands::live_get(path, shared->live_origin, shared->game_root_certificate);
            },
            [] { return commands::read_meta(); }};
}

void answer_with(const shell::reply& answer, const commands::command_result& result) {
    if (result.ok()) {
        answer.resolve(result.value());
    } else {
        answer.reject(result.error());
    }
}

shell::command_handler make_command_handler(command_bodies bodies) {
    namespace command = contract::command;
    return [bodies = std::move(bodies)](const shell::command_call& call, shell::runtime& host) {
        const bool is_lcu = call.name == command::lcu_get;
        if (is_lcu || call.name == command::live_get) {
            const std::string* path = shell::string_argument(call.args, "path");
            if (!path) {
                call.answer.reject(shell::argument_error(call.name, "path", "a string"));
                return true;
            }
            auto body = is_lcu ? bodies.lcu_get : bodies.live_get;
            const bool spawned = host.spawn([body = std::move(body), path = *path, answer = call.answer] {
                answer_with(answer, body(path));
            });
            if (!spawned) call.answer.reject("the host is too busy to take the call");
            return true;
        }
        if (call.name == command::read_meta) {
            answer_with(call.answer, bodies.read_meta());
            return true;
        }
        return false;
    };
}

}  // namespace rarezaru::host
