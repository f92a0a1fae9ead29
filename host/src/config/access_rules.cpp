/*
 * Decides whether a bridge call may run: its scope name is looked up in the contract's table, then
 * the scope and operation together are searched for in the granted list.
 */
#include "config/access_rules.hpp"

#include <algorithm>

namespace rarezaru::config {

using contract::scope_names;

std::optional<bridge_scope> parse_bridge_scope(std::string_view name) {
    for (const auto& [scope, text] : scope_names) {
        if (text == name) return scope;
    }
    return std::nullopt;
}

std::string_view scope_name(bridge_scope scope) {
    for (const auto& [candidate, text] : scope_names) {
        if (candidate == scope) return text;
    }
    return "unknown";
}

bool is_granted(bridge_scope scope, std::string_view operation) {
    return std::any_of(granted_operations.begin(), granted_operations.end(),
                       [&](const access_rule& rule) { return rule.in == scope && rule.name == operation; });
}

access check_access(std::string_view scope, std::string_view operation) {
    const auto parsed = parse_bridge_scope(scope);
    // A name that is no scope leaves `parsed` empty; the && then stops before `*parsed` is read,
    // and the call is not granted.
    return {parsed, parsed && is_granted(*parsed, operation)};
}

}  // namespace rarezaru::config
