#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rarezaru::host {

// What the commands connect to and trust, chosen once in main.
struct host_settings {
    std::string live_origin;                                 // scheme, host and port of the live game API
    std::vector<std::filesystem::path> lockfile_candidates;  // where lcu_get looks for the lockfile, in order
    std::string game_root_certificate;                       // PEM of the one root both loopback APIs chain to
};

// The values a release build runs with: the live API's fixed origin, the lockfile candidates of the
// program (REVAVUZAD_EVIDIRAD, then the install folders) and the compiled-in root certificate.
host_settings release_settings();

// Reads one environment variable; nothing when it is unset.
using environment_lookup = std::function<std::optional<std::string>(std::string_view name)>;

inline constexpr std::string_view test_live_origin_variable = "RAREZARU_TEST_LIVE_ORIGIN";
inline constexpr std::string_view test_game_root_variable = "RAREZARU_TEST_GAME_ROOT_PEM";

// For automation builds only, so tests can point the host at a simulated game on a port of their
// choosing with a root of their own: RAREZARU_TEST_LIVE_ORIGIN replaces the live origin, and the
// PEM file that RAREZARU_TEST_GAME_ROOT_PEM names replaces the root certificate. The failure text
// when that file cannot be read.
std::variant<host_settings, std::string> with_test_overrides(host_settings settings, const environment_lookup& environment);

}  // namespace rarezaru::host
