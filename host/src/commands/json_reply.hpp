#pragma once

#include "commands/command_result.hpp"
#include "commands/local_client.hpp"

#include <string_view>

namespace rarezaru::commands {

// Turns one request's outcome into a command's result: a 2xx body parsed as one JSON value of any
// kind; any other status as "<service> <code> <reason phrase>"; a client failure as its description.
command_result json_reply(const fetch_outcome& outcome, std::string_view service);

}  // namespace rarezaru::commands
