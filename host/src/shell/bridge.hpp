#pragma once

#include "shell/reply.hpp"
#include "shell/runtime.hpp"
#include "shell/service.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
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

// The longest request text the bridge reads. Real calls are under 200 bytes; the cap keeps a runaway
// or hostile page from holding the UI thread in a parse (the relay and the page's end apply it too).
constexpr std::size_t max_request_bytes = 64 * 1024;

// Reads JSON text into a value, or nothing when it is not one. The program passes its one
// depth-limited reader, so a request nested without end is refused rather than built.
using json_reader = std::function<std::optional<nlohmann::json>(std::string_view)>;

// The call, or nothing when the text is longer than max_request_bytes (refused before it is read),
// or not a JSON object with a string "scope", a string "name" and, if present, an object "args".
std::optional<bridge_request> parse_bridge_request(std::string_view text, const json_reader& read);

// The failure texts the bridge itself answers with.
std::string invalid_call_text();
std::string command_not_found_text(std::string_view name);
std::string not_allowed_text(std::string_view scope, std::string_view name);

// Every call takes one route: parsed, checked against the access rules before anything else
// happens, its arguments checked against the contract, then handed to the handler of its operation
// in the service of its scope (the commands, the window, the process, the self-update). UI thread
// only.
class bridge {
public:
    // The services stay owned by the caller and must outlive the bridge.
    bridge(std::vector<service*> services, runtime& host, json_reader read);

    void handle(std::string_view text, const reply& answer);

private:
    std::vector<service*> services_;
    runtime& host_;
    json_reader read_;
};

}  // namespace rarezaru::shell
