/*
 * Checks a bridge call's JSON arguments against the contract and reads single members by type.
 * argument_problem finds the operation's rule and tests its arguments in contract order, using the
 * same typed readers that are offered to other code. The first mismatch becomes the failure text,
 * so later ones go unreported.
 */
#include "shell/arguments.hpp"

#include <algorithm>

namespace rarezaru::shell {
namespace {

// The pointer leads into `args` and holds only while that value lives unchanged. A member set to
// JSON null is found, so it counts as present.
const nlohmann::json* member(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

}  // namespace

const std::string* string_argument(const nlohmann::json& args, std::string_view key) {
    const auto* value = member(args, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<bool> bool_argument(const nlohmann::json& args, std::string_view key) {
    const auto* value = member(args, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

// The two layers keep "absent" apart from "wrong". With a range of 0 to 255, a missing member
// gives an outer value holding nothing, 300 gives outer nothing, and 7 gives 7.
std::optional<std::optional<std::int64_t>> optional_integer_argument(const nlohmann::json& args, std::string_view key,
                                                                     std::int64_t min, std::int64_t max) {
    const auto* value = member(args, key);
    if (!value) return std::optional<std::int64_t>{};
    // A number stored as floating point, such as 5.0, is refused too.
    if (!value->is_number_integer()) return std::nullopt;
    // An unsigned value above the int64_t range would turn negative when read as signed: 2^64 - 1
    // would become -1. Such values become max + 1 instead and fail the range check, so `max` must
    // lie below the largest int64_t.
    const auto number = value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                            ? max + 1
                            : value->get<std::int64_t>();
    if (number < min || number > max) return std::nullopt;
    return std::optional<std::int64_t>{number};
}

std::optional<std::string> argument_problem(config::bridge_scope scope, std::string_view operation, const nlohmann::json& args) {
    // Scope and name must both match, so one name may stand for different operations in two
    // scopes.
    const auto rule = std::find_if(contract::operations.begin(), contract::operations.end(),
                                   [&](const contract::operation& candidate) { return candidate.in == scope && candidate.name == operation; });
    // Commands are named alone, as the page calls them; service operations with their scope.
    const std::string label = scope == config::bridge_scope::command
                                  ? std::string(operation)
                                  : std::string(config::scope_name(scope)) + "." + std::string(operation);
    // With no arguments to check against, no call could be said to hold.
    if (rule == contract::operations.end()) return label + " is not in the bridge contract";
    for (const auto& argument : rule->arguments) {
        const bool present = member(args, argument.key) != nullptr;
        // Only absence is excused: an optional argument that is present must still be of its kind.
        if (!present && argument.optional) continue;
        std::string_view expected;
        bool holds = false;
        switch (argument.kind) {
        case contract::value_kind::string:
            expected = "a string";
            holds = string_argument(args, argument.key) != nullptr;
            break;
        case contract::value_kind::boolean:
            expected = "a boolean";
            holds = bool_argument(args, argument.key).has_value();
            break;
        case contract::value_kind::exit_status:
            expected = "an integer from 0 to 255";
            // `present` is needed because the reader also returns an outer value for a missing
            // member, which would pass as valid.
            holds = present && optional_integer_argument(args, argument.key, 0, 255).has_value();
            break;
        case contract::value_kind::channel:
            // Channel ids are the page's counters, whole numbers that JSON carries exactly.
            expected = "a whole number";
            holds = present && optional_integer_argument(args, argument.key, 0, std::int64_t{1} << 53).has_value();
            break;
        case contract::value_kind::object:
            expected = "an object";
            // Testing `present` first keeps a null pointer from being dereferenced.
            holds = present && member(args, argument.key)->is_object();
            break;
        }
        if (!holds) return argument_error(label, argument.key, expected);
    }
    return std::nullopt;
}

std::string argument_error(std::string_view operation, std::string_view key, std::string_view expected) {
    return "invalid args `" + std::string(key) + "` for " + std::string(operation) + ": expected " + std::string(expected);
}

}  // namespace rarezaru::shell
