#include "command_service.hpp"

#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "contract/bridge.hpp"
#include "shell/arguments.hpp"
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
            [] { return commands::read_meta(); }};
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
class command_service final : public shell::service {
public:
    explicit command_service(command_bodies bodies) : bodies_(std::move(bodies)) {}

    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::command; }

    bool handle(const shell::service_call& call, shell::runtime& host) override {
        namespace command = contract::command;
        const auto& name = call.operation;
        const bool is_lcu = name == command::lcu_get;
        if (!is_lcu && name != command::live_get && name != command::read_meta) return false;
        if (auto problem = shell::argument_problem(scope(), name, call.args)) {
            call.answer.reject(*problem);
            return true;
        }
        std::function<commands::command_result()> body = bodies_.read_meta;
        if (name != command::read_meta) {
            body = [fetch = is_lcu ? bodies_.lcu_get : bodies_.live_get, path = call.args.at("path").get<std::string>()] {
                return fetch(path);
            };
        }
        shell::run_as_task(host, call.answer, [body = std::move(body), answer = call.answer] { answer_with(answer, body()); });
        return true;
    }

private:
    command_bodies bodies_;
};

}  // namespace

std::unique_ptr<shell::service> make_command_service(command_bodies bodies) {
    return std::make_unique<command_service>(std::move(bodies));
}

}  // namespace rarezaru::host
