#pragma once
// The process environment, read here and nowhere else: each program reads what it needs once, at
// its start, and hands the values on.

#include <optional>
#include <string>

namespace rarezaru::stats {

// The variable's value; nullopt when it is unset or empty.
std::optional<std::string> environment_variable(const char* name);

}  // namespace rarezaru::stats
