#include "command_service.hpp"

#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "commands/item_sets.hpp"
#include "contract/bridge.hpp"
#include "shell/service.hpp"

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
            [] { return commands::read_meta(); },
            [shared, clients](const nlohmann::json& set) {
                return commands::send_item_set(set, shared->lockfile_candidates, clients->lcu);
            }};
}

namespace {

// Resolves the call with the result's value or rejects it with its failure text.
void answer_with(const shell::reply& answer, const commands::command_result& result) {
    if (result.ok()) {
        answer.resolve_json_text(result.json_text());
    } else {
        answer.reject(result.error());
    }
}

// Every command runs as a task that answers the call when done, so none holds the UI thread. A
// statistics file with every champion, item, bucket and slot is megabytes: reading, parsing and
// writing it out again for the page takes a noticeable moment, which on the UI thread would freeze
// the window and every call queued behind it.
void run_command(shell::runtime& host, const shell::reply& answer, std::function<commands::command_result()> body) {
    shell::run_as_task(host, answer, [body = std::move(body), answer] { answer_with(answer, body()); });
}

// A command whose one argument is the path it fetches.
shell::operation_handler fetching(std::function<commands::command_result(std::string_view path)> fetch) {
    return [fetch = std::move(fetch)](const shell::service_call& call, shell::runtime& host) {
        run_command(host, call.answer, [fetch, path = call.args.at("path").get<std::string>()] { return fetch(path); });
    };
}

}  // namespace

std::unique_ptr<shell::service> make_command_service(command_bodies bodies) {
    namespace command = contract::command;
    return std::make_unique<shell::service>(shell::service{
        config::bridge_scope::command,
        {{command::lcu_get, fetching(std::move(bodies.lcu_get))},
         {command::live_get, fetching(std::move(bodies.live_get))},
         {command::read_meta, [read = std::move(bodies.read_meta)](const shell::service_call& call, shell::runtime& host) {
              run_command(host, call.answer, read);
          }},
         {command::send_item_set,
          [send = std::move(bodies.send_item_set)](const shell::service_call& call, shell::runtime& host) {
              run_command(host, call.answer, [send, set = call.args.at("set")] { return send(set); });
          }}},
    });
}

}  // namespace rarezaru::host
