#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::commands {

// The game client's local API credentials, read from its lockfile.
struct lcu_credentials {
    std::string port;      // field 3, as text: it goes into the URL unchanged
    std::string password;  // field 4

    friend bool operator==(const lcu_credentials&, const lcu_credentials&) = default;
};

// Reads a lockfile's text: trimmed, split at every ":" (empty fields count), at least five fields.
std::optional<lcu_credentials> parse_lockfile(std::string_view text);

// The places to look for the lockfile, in order: the path named by the environment variable (when
// given), then the three default install folders.
std::vector<std::filesystem::path> lockfile_candidates(const std::optional<std::string>& environment_path);

// The credentials from the first candidate that reads as UTF-8 text and parses; later ones are not read.
std::optional<lcu_credentials> find_lcu_credentials(std::span<const std::filesystem::path> candidates);

}  // namespace rarezaru::commands
