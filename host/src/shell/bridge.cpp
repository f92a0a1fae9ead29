/*
 * Takes the page's call as text and brings it to a service's handler. bridge::handle parses it,
 * checks access, checks the arguments and looks up the service and handler, in that order. Each
 * step that fails rejects the reply and ends the call, so a handler runs only after all of them
 * have passed.
 */
#include "shell/bridge.hpp"

#include "config/access_rules.hpp"
#include "shell/arguments.hpp"

#include <algorithm>
#include <utility>

namespace rarezaru::shell {
namespace {

// The refusal of an operation the rules do not grant, or that its service has no handler for. A command
// name the rules do not list is, to the page, a command that does not exist.
std::string refusal_text(config::bridge_scope scope, std::string_view scope_text, std::string_view name) {
    return scope == config::bridge_scope::command ? command_not_found_text(name) : not_allowed_text(scope_text, name);
}

}  // namespace

std::optional<bridge_request> parse_bridge_request(std::string_view text, const json_reader& read) {
    // The limit is inclusive: a text of exactly 65536 bytes is still read.
    if (text.size() > max_request_bytes) return std::nullopt;
    auto read_value = read(text);
    if (!read_value || !read_value->is_object()) return std::nullopt;
    // A reference, so that "args" can be moved out of the parsed value instead of copied.
    auto& message = *read_value;
    const auto scope_member = message.find("scope");
    const auto name_member = message.find("name");
    if (scope_member == message.end() || !scope_member->is_string()) return std::nullopt;
    if (name_member == message.end() || !name_member->is_string()) return std::nullopt;

    // Missing "args" become {}, while "args": null is refused because it is present but no object.
    nlohmann::json args = nlohmann::json::object();
    if (const auto args_member = message.find("args"); args_member != message.end()) {
        if (!args_member->is_object()) return std::nullopt;
        args = std::move(*args_member);
    }
    return bridge_request{scope_member->get<std::string>(), name_member->get<std::string>(), std::move(args)};
}

std::string invalid_call_text() { return "invalid bridge call"; }

std::string command_not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

std::string not_allowed_text(std::string_view scope, std::string_view name) {
    return std::string(scope) + "." + std::string(name) + " not allowed";
}

bridge::bridge(std::vector<service*> services, runtime& host, json_reader read)
    : services_{std::move(services)}, host_{host}, read_{std::move(read)} {}

void bridge::handle(std::string_view text, const reply& answer) {
    auto request = parse_bridge_request(text, read_);
    if (!request) return answer.reject(invalid_call_text());

    const auto access = config::check_access(request->scope, request->name);
    // Without a recognized scope there is no operation to name, so the answer is the same as for
    // malformed text.
    if (!access.scope) return answer.reject(invalid_call_text());
    if (!access.granted) return answer.reject(refusal_text(*access.scope, request->scope, request->name));

    // Runs after the access check, so a call that is not granted learns nothing about the
    // arguments expected.
    if (auto problem = argument_problem(*access.scope, request->name, request->args)) return answer.reject(*problem);

    // The first service with the scope wins; a second one with the same scope would not be
    // reached.
    const auto target = std::find_if(services_.begin(), services_.end(),
                                     [&](const service* candidate) { return candidate->scope == *access.scope; });
    if (target == services_.end()) return answer.reject(request->scope + " service is not available");
    const auto handler = (*target)->handlers.find(request->name);
    // The same text as for a call that is not granted, so the page cannot tell the two cases
    // apart.
    if (handler == (*target)->handlers.end()) return answer.reject(refusal_text(*access.scope, request->scope, request->name));
    // Name and arguments are moved out, so `request` must not be read after this. From here on,
    // answering is up to the handler.
    handler->second(service_call{std::move(request->name), std::move(request->args), answer}, host_);
}

}  // namespace rarezaru::shell
