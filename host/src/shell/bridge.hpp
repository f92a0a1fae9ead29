#pragma once

#include "config/access_rules.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"
#include "shell/service.hpp"
#include "shell/shell.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::shell {

// One call from the page: {"scope": "command", "name": "lcu_get", "args": {"path": "/..."}}.
struct bridge_request {
    config::bridge_scope scope;
    std::string name;
    nlohmann::json args;  // an object; {} when the page sent none
};

// The call, or nothing when the text is not a JSON object with a known "scope", a string "name"
// and, if present, an object "args".
std::optional<bridge_request> parse_bridge_request(std::string_view text);

// The failure texts the bridge itself answers with.
std::string invalid_call_text();
std::string command_not_found_text(std::string_view name);
std::string not_allowed_text(config::bridge_scope scope, std::string_view name);

// Checks every call against the access rules before anything else happens, then hands it to the
// command handler, the window or the service of its scope. UI thread only.
class bridge {
public:
    bridge(command_handler handler, const std::vector<std::unique_ptr<service>>& services, runtime& host,
           window_controls& window);

    void handle(std::string_view text, const reply& answer);

private:
    void handle_window(const bridge_request& request, const reply& answer);

    command_handler handler_;
    const std::vector<std::unique_ptr<service>>& services_;
    runtime& host_;
    window_controls& window_;
};

}  // namespace rarezaru::shell
