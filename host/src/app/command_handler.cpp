#include "command_handler.hpp"

#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "contract/bridge.hpp"
#include "shell/arguments.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace rarezaru::host {

command_bodies real_command_bodies(host_settings settings) {
    // Shared by the bodies, which run on workers and only read it.
    auto shared = std::make_shared<const host_settings>(std::move(settings));
    // Kept for the program's life, so that each poll reuses the connection of the one before; the
    // pools take their own locks, since calls run on several workers at once.
    auto clients = std::make_shared<commands::connector_clients>(shared->game_root_certificate);
    return {[shared, clients](std::string_view path) {
                return commands::lcu_get(path, shared->lockfile_candidates, clients->lcu);
            },
            [shared, clients](std::string_view path) { return commands::live_get(path, shared->live_origin, clients->live); },
            [] { return commands::read_meta(); }};
}

void answer_with(const shell::reply& answer, const commands::command_result& result) {
    if (result.ok()) {
        answer.resolve_json_text(result.json_text());
    } else {
        answer.reject(result.error());
    }
}

namespace {

// Runs `body` as a task that answers the call with its result when done; a runtime that cannot
// take the task rejects the call at once.
void answer_from_task(shell::runtime& host, const shell::reply& answer, std::function<commands::command_result()> body) {
    const bool spawned = host.spawn([body = std::move(body), answer] { answer_with(answer, body()); });
    if (!spawned) answer.reject("the host is too busy to take the call");
}

}  // namespace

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
            answer_from_task(host, call.answer, [body = std::move(body), path = *path] { return body(path); });
            return true;
        }
        if (call.name == command::read_meta) {
            // A statistics file with every champion, item, bucket and slot is megabytes: reading,
            // parsing and writing it out again for the page takes a noticeable moment, which on the
            // UI thread would freeze the window and every call queued behind it.
            answer_from_task(host, call.answer, bodies.read_meta);
            return true;
        }
        return false;
    };
}

}  // namespace rarezaru::host
