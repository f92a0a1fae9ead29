#pragma once

#include "shell/reply.hpp"
#include "shell/runtime.hpp"
#include "shell/service.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::shell {

// One call from the page, as it sent it: {"scope": "command", "name": "lcu_get", "args": {"path": "/..."}}.
struct bridge_request {
    std::string scope;
    std::string name;
    nlohmann::json args;  // an object; {} when the page sent none
};

// The call, or nothing when the text is not a JSON object with a string "scope", a string "name"
// and, if present, an object "args".
std::optional<bridge_request> parse_bridge_request(std::string_view text);

// The failure texts the bridge itself answers with.
std::string invalid_call_text();
std::string command_not_found_text(std::string_view name);
std::string not_allowed_text(std::string_view scope, std::string_view name);

// Every call takes one route: parsed, checked against the access rules before anything else
// happens, then handed to the service of its scope (the commands, the window, the process, the
// self-update). UI thread only.
class bridge {
public:
    // The services stay owned by the caller and must outlive the bridge.
    bridge(std::vector<service*> services, runtime& host);

    void handle(std::string_view text, const reply& answer);

private:
    std::vector<service*> services_;
    runtime& host_;
};

}  // namespace rarezaru::shell
