/*
 * Copies one environment variable into an owned string, treating an empty value as unset.
 */
#include "environment.hpp"

#include <cstdlib>

namespace rarezaru::stats {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace rarezaru::stats
