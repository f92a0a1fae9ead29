#pragma once

#include "commands/command_result.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::commands {

// Parses text that must be exactly one JSON value of any kind, with only JSON white space around it.
// A leading byte-order mark is refused (the parser would otherwise skip it silently), and so is a
// value nested too deep to be written out again safely. Object members keep their order; a key
// that comes again keeps its first place and takes its last value.
// The work grows in step with the text, whatever its shape. With a deadline, the parse gives up
// once it has passed, so a large reply cannot take a call past its time limit.
// The failure text describes where parsing stopped but never quotes the text itself, so a body or
// file that happens to contain a secret cannot leak it into a failure.
command_result parse_json_document(std::string_view text,
                                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// Checks `text` by the same rules, with the same failure texts and the same deadline, without
// building the value: on success the result holds `text` itself, which goes to the page as it
// stands (the page's own parse reads it exactly as it would read the value written out again).
// For an answer that is only passed on, this is the whole of the host's work on it.
command_result check_json_document(std::string text,
                                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// The value of a text that parse_json_document accepts; nothing for one it refuses.
std::optional<nlohmann::ordered_json> json_value_of(std::string_view text);

// The same, as a value whose objects keep no member order: for text read by name, such as the page's
// bridge requests.
std::optional<nlohmann::json> unordered_json_value_of(std::string_view text);

// The failure of a parse that ran past its deadline.
std::string parse_deadline_text();

}  // namespace rarezaru::commands
