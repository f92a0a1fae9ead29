#pragma once

#include "config/access_rules.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::shell {

// Checking and reading a bridge call's arguments. The bridge checks every call once, before its
// handler runs; a missing or ill-typed argument is answered with argument_error().

// The failure text for the first argument that is not what the bridge contract says `operation`
// of `scope` takes (missing, of another kind, or out of its kind's range), or for an operation the
// contract does not have; nothing when every argument holds. Members the contract does not name
// are never read.
std::optional<std::string> argument_problem(config::bridge_scope scope, std::string_view operation, const nlohmann::json& args);

// The string member `key`, or nothing when it is missing or not a string.
const std::string* string_argument(const nlohmann::json& args, std::string_view key);

// The boolean member `key`, or nothing when it is missing or not a boolean.
std::optional<bool> bool_argument(const nlohmann::json& args, std::string_view key);

// An integer member in [min, max] that may be left out: outer nothing when present but invalid,
// inner nothing when absent.
std::optional<std::optional<std::int64_t>> optional_integer_argument(const nlohmann::json& args, std::string_view key,
                                                                     std::int64_t min, std::int64_t max);

// "invalid args `path` for lcu_get: expected a string"
std::string argument_error(std::string_view operation, std::string_view key, std::string_view expected);

}  // namespace rarezaru::shell
