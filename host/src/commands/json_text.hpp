#pragma once

#include "commands/command_result.hpp"

#include <string_view>

namespace rarezaru::commands {

// Parses text that must be exactly one JSON value of any kind, with only JSON white space around it.
// A leading byte-order mark is refused (the parser would otherwise skip it silently), and so is a
// value nested too deep to be written out again safely. Object members keep their order.
// The failure text describes where parsing stopped but never quotes the text itself, so a body or
// file that happens to contain a secret cannot leak it into a failure.
command_result parse_json_document(std::string_view text);

}  // namespace rarezaru::commands
