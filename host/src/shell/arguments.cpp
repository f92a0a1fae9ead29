#include "shell/arguments.hpp"

namespace rarezaru::shell {
namespace {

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

std::optional<std::optional<std::int64_t>> optional_integer_argument(const nlohmann::json& args, std::string_view key,
                                                                     std::int64_t min, std::int64_t max) {
    const auto* value = member(args, key);
    if (!value) return std::optional<std::int64_t>{};
    if (!value->is_number_integer()) return std::nullopt;
    const auto number = value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                            ? max + 1
                            : value->get<std::int64_t>();
    if (number < min || number > max) return std::nullopt;
    return std::optional<std::int64_t>{number};
}

std::string argument_error(std::string_view operation, std::string_view key, std::string_view expected) {
    return "invalid args `" + std::string(key) + "` for " + std::string(operation) + ": expected " + std::string(expected);
}

}  // namespace rarezaru::shell
