#include "shell/bridge.hpp"

#include "shell/arguments.hpp"

namespace rarezaru::shell {

std::optional<bridge_request> parse_bridge_request(std::string_view text) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    const auto scope_member = message.find("scope");
    const auto name_member = message.find("name");
    if (scope_member == message.end() || !scope_member->is_string()) return std::nullopt;
    if (name_member == message.end() || !name_member->is_string()) return std::nullopt;
    const auto scope = config::parse_bridge_scope(scope_member->get_ref<const std::string&>());
    if (!scope) return std::nullopt;

    nlohmann::json args = nlohmann::json::object();
    if (const auto args_member = message.find("args"); args_member != message.end()) {
        if (!args_member->is_object()) return std::nullopt;
        // Moved, never copied: a copy walks the whole value recursively, and the page may send any depth.
        args = std::move(*args_member);
    }
    return bridge_request{*scope, name_member->get<std::string>(), std::move(args)};
}

std::string invalid_call_text() { return "invalid bridge call"; }

std::string command_not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

std::string not_allowed_text(config::bridge_scope scope, std::string_view name) {
    return std::string(config::scope_name(scope)) + "." + std::string(name) + " not allowed";
}

bridge::bridge(command_handler handler, const std::vector<std::unique_ptr<service>>& services, runtime& host,
               window_controls& window)
    : handler_{std::move(handler)}, services_{services}, host_{host}, window_{window} {}

void bridge::handle(std::string_view text, const reply& answer) {
    auto request = parse_bridge_request(text);
    if (!request) return answer.reject(invalid_call_text());

    if (!config::is_granted(request->scope, request->name)) {
        // A command name the rules do not list is, to the page, a command that does not exist.
        return answer.reject(request->scope == config::bridge_scope::command ? command_not_found_text(request->name)
                                                                             : not_allowed_text(request->scope, request->name));
    }

    switch (request->scope) {
    case config::bridge_scope::command: {
        const command_call call{std::move(request->name), std::move(request->args), answer};
        if (!handler_ || !handler_(call, host_)) answer.reject(command_not_found_text(call.name));
        return;
    }
    case config::bridge_scope::window:
        return handle_window(*request, answer);
    case config::bridge_scope::process:
    case config::bridge_scope::update:
        for (const auto& registered : services_) {
            if (registered->scope() == request->scope) {
                return registered->handle(service_call{std::move(request->name), std::move(request->args), answer}, host_);
            }
        }
        return answer.reject(std::string(config::scope_name(request->scope)) + " service is not available");
    }
}

void bridge::handle_window(const bridge_request& request, const reply& answer) {
    namespace operation = contract::window;
    const std::string& name = request.name;
    if (name == operation::minimize) {
        window_.minimize();
    } else if (name == operation::close) {
        window_.close();
    } else if (name == operation::set_always_on_top) {
        const auto on_top = bool_argument(request.args, "value");
        if (!on_top) return answer.reject(argument_error("window.set_always_on_top", "value", "a boolean"));
        window_.set_always_on_top(*on_top);
    } else if (name == operation::start_dragging) {
        if (!window_.start_dragging()) return answer.reject("no pointer button is pressed on the window");
    } else if (name == operation::toggle_maximize) {
        window_.toggle_maximize();
    } else {
        return answer.reject(not_allowed_text(request.scope, name));
    }
    answer.resolve(nullptr);
}

}  // namespace rarezaru::shell
