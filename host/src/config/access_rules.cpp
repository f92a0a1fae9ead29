#include "config/access_rules.hpp"

#include <algorithm>

namespace rarezaru::config {
namespace {

constexpr std::array<std::pair<bridge_scope, std::string_view>, 4> scope_names{{
    {bridge_scope::command, "command"},
    {bridge_scope::window, "window"},
    {bridge_scope::process, "process"},
    {bridge_scope::update, "update"},
}};

}  // namespace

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
                       [&](const access_rule& rule) { return rule.scope == scope && rule.operation == operation; });
}

}  // namespace rarezaru::config
