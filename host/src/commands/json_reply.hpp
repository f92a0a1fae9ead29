#pragma once

#include "commands/command_result.hpp"
#include "commands/local_client.hpp"

#include <chrono>
#include <optional>
#include <string_view>

namespace rarezaru::commands {

// Turns one request's outcome into a command's result: a 2xx body checked to be one JSON value of
// any kind, and passed on as it stands; any other status as "<service> <code> <reason phrase>"; a
// client failure as its description. The check counts against the call's time limit: it gives up
// once `deadline` has passed.
command_result json_reply(fetch_outcome outcome, std::string_view service,
                          std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace rarezaru::commands
