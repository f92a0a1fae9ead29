#pragma once

#include "contract/bridge.hpp"

#include <optional>
#include <string_view>

namespace rarezaru::config {

// What a bridge call addresses: one of the host's commands, or an operation of a shell service.
using bridge_scope = contract::scope;

// Exact, case-sensitive names as the page sends them: "command", "window", "process", "update".
std::optional<bridge_scope> parse_bridge_scope(std::string_view name);
std::string_view scope_name(bridge_scope scope);

using access_rule = contract::operation;

// Everything the document in the application's window may ask of the host: exactly the operations
// of the bridge contract. Window operations act on that window only. Anything missing here is
// refused before any work is done: no new windows, no file access, no requests made by the host on
// the page's behalf.
inline constexpr const auto& granted_operations = contract::operations;

// Exact match on both scope and operation name: no case folding, no trimming.
bool is_granted(bridge_scope scope, std::string_view operation);

// What the rules say of a call as the page names it: its scope (nothing for a name that is no
// scope) and whether the operation is granted there.
struct access {
    std::optional<bridge_scope> scope;
    bool granted = false;
};
access check_access(std::string_view scope, std::string_view operation);

}  // namespace rarezaru::config
