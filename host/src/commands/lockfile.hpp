#pragma once

#include <cstddef>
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

// The client writes one short line; a candidate larger than this is refused unread.
inline constexpr std::size_t lockfile_size_limit = 4 * 1024;

// Reads a lockfile's text: trimmed, split at every ":" (empty fields count), at least five fields.
// The port goes into a URL, so it must be a port number (1 to 65535) in plain decimal digits, and
// the password must hold no NUL; otherwise the text does not parse.
std::optional<lcu_credentials> parse_lockfile(std::string_view text);

// The folders the game client installs itself in on Windows, where its lockfile lives.
std::vector<std::filesystem::path> windows_install_folders();

// The places to look for the lockfile, in order: the path named by the environment variable (when
// given), then "lockfile" in each of the install folders.
std::vector<std::filesystem::path> lockfile_candidates(const std::optional<std::string>& environment_path,
                                                       std::span<const std::filesystem::path> install_folders);

// The credentials from the first candidate that reads as UTF-8 text and parses; later ones are not read.
std::optional<lcu_credentials> find_lcu_credentials(std::span<const std::filesystem::path> candidates);

}  // namespace rarezaru::commands
