#pragma once

#include "contract/bridge.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace rarezaru::commands {

using contract::failure_kind;

// The outcome of one command call: a JSON value of any kind, held as its JSON text, or a failure:
// its kind and its text. The bridge resolves the page's call with the value or rejects it with the
// text. Object members keep the order they came in: the page looks some keys up by their order in
// the file.
class command_result {
public:
    // A success holding `value`, written out as JSON text. Invalid UTF-8 in a string is replaced, so
    // that a bad byte never turns a value into an exception.
    static command_result success(const nlohmann::ordered_json& value) {
        return success_json_text(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    // A success whose JSON text is at hand and known to be exactly one JSON value in valid UTF-8
    // (check_json_document's): it goes to the page as it stands, neither parsed into a value nor
    // written out again.
    static command_result success_json_text(std::string json_text) {
        return command_result{success_text{std::move(json_text)}};
    }
    // A failure of a kind whose text is always the same ("bad-path", "lockfile-not-found", "no-meta").
    static command_result failure(failure_kind kind) { return failure(kind, std::string(contract::fixed_text(kind))); }
    // A failure whose text tells its cause (the HTTP client's description, the status, the parse error).
    static command_result failure(failure_kind kind, std::string text) {
        return command_result{failure_text{kind, std::move(text)}};
    }

    [[nodiscard]] bool ok() const { return std::holds_alternative<success_text>(outcome_); }
    // Only valid when ok(): the value as JSON text.
    [[nodiscard]] const std::string& json_text() const { return std::get<success_text>(outcome_).text; }
    // Only valid when ok(): the value, parsed from its text again.
    [[nodiscard]] nlohmann::ordered_json value() const;
    // Only valid when !ok().
    [[nodiscard]] const std::string& error() const { return std::get<failure_text>(outcome_).text; }
    // Only valid when !ok().
    [[nodiscard]] failure_kind kind() const { return std::get<failure_text>(outcome_).kind; }

private:
    struct success_text {
        std::string text;
    };
    struct failure_text {
        failure_kind kind;
        std::string text;
    };
    explicit command_result(success_text text) : outcome_{std::move(text)} {}
    explicit command_result(failure_text text) : outcome_{std::move(text)} {}

    std::variant<success_text, failure_text> outcome_;
};

}  // namespace rarezaru::commands
