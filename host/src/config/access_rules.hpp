#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rarezaru::config {

// What a bridge call addresses: one of the host's commands, or an operation of a shell service.
enum class bridge_scope { command, window, process, update };

// Exact, case-sensitive names as the page sends them: "command", "window", "process", "update".
std::optional<bridge_scope> parse_bridge_scope(std::string_view name);
std::string_view scope_name(bridge_scope scope);

struct access_rule {
    bridge_scope scope;
    std::string_view operation;
};

// Everything the document in the application's window may ask of the host. Window operations act
// on that window only. Anything missing here is refused before any work is done: no new windows,
// no file access, no requests made by the host on the page's behalf.
inline constexpr std::array granted_operations{
    access_rule{bridge_scope::command, "lcu_get"},
    access_rule{bridge_scope::command, "live_get"},
    access_rule{bridge_scope::command, "read_meta"},
    access_rule{bridge_scope::window, "minimize"},
    access_rule{bridge_scope::window, "close"},
    access_rule{bridge_scope::window, "set_always_on_top"},
    access_rule{bridge_scope::window, "start_dragging"},
    access_rule{bridge_scope::window, "toggle_maximize"},
    access_rule{bridge_scope::update, "check"},
    access_rule{bridge_scope::update, "download"},
    access_rule{bridge_scope::update, "install"},
    access_rule{bridge_scope::update, "download_and_install"},
    access_rule{bridge_scope::process, "exit"},
    access_rule{bridge_scope::process, "restart"},
};

// Exact match on both scope and operation name: no case folding, no trimming.
bool is_granted(bridge_scope scope, std::string_view operation);

}  // namespace rarezaru::config
