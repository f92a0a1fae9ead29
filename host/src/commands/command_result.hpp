#pragma once

#include "contract/bridge.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace rarezaru::commands {

using contract::failure_kind;

// The outcome of one command call: a parsed JSON value of any kind, or a failure: its kind and its
// text. The bridge resolves the page's call with the value or rejects it with the text.
// Object members keep the order they came in: the page looks some keys up by their order in the file.
class command_result {
public:
    static command_result success(nlohmann::ordered_json value) { return command_result{std::move(value)}; }
    // A failure of a kind whose text is always the same ("bad-path", "lockfile-not-found", "no-meta").
    static command_result failure(failure_kind kind) { return failure(kind, std::string(contract::fixed_text(kind))); }
    // A failure whose text tells its cause (the HTTP client's description, the status, the parse error).
    static command_result failure(failure_kind kind, std::string text) {
        return command_result{failure_text{kind, std::move(text)}};
    }

    [[nodiscard]] bool ok() const { return std::holds_alternative<nlohmann::ordered_json>(outcome_); }
    // Only valid when ok().
    [[nodiscard]] const nlohmann::ordered_json& value() const { return std::get<nlohmann::ordered_json>(outcome_); }
    // Only valid when !ok().
    [[nodiscard]] const std::string& error() const { return std::get<failure_text>(outcome_).text; }
    // Only valid when !ok().
    [[nodiscard]] failure_kind kind() const { return std::get<failure_text>(outcome_).kind; }

private:
    struct failure_text {
        failure_kind kind;
        std::string text;
    };
    explicit command_result(nlohmann::ordered_json value) : outcome_{std::move(value)} {}
    explicit command_result(failure_text text) : outcome_{std::move(text)} {}

    std::variant<nlohmann::ordered_json, failure_text> outcome_;
};

}  // namespace rarezaru::commands
