#pragma once

#include <string>
#include <string_view>

namespace rarezaru::commands {

// "<service> <code> <reason phrase>", as in "lcu 404 Not Found". A code without a registered reason
// phrase reads "<unknown status code>" in the phrase's place.
std::string status_failure_text(std::string_view service, long status);

}  // namespace rarezaru::commands
