#pragma once

#include "shell/shell.hpp"
#include "update/updater.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rarezaru::host {

// Everything the program connects to and trusts, chosen once in main: the game's two APIs for the
// commands, the update server for the update service, and what a test build changes in the shell.
struct host_settings {
    std::string live_origin;                                 // scheme, host and port of the live game API
    std::vector<std::filesystem::path> lockfile_candidates;  // where lcu_get looks for the lockfile, in order
    std::string game_root_certificate;                       // PEM of the one root both loopback APIs chain to
    update::updater_settings update;                         // the manifest, signing key and downloads
    shell::shell_overrides shell;                            // none in a release
};

// The values a release build runs with: the live API's fixed origin, the lockfile candidates of the
// program (REVAVUZAD_EVIDIRAD, then the install folders), the compiled-in root certificate, and the
// compiled-in update settings for the program at `executable`.
host_settings release_settings(std::filesystem::path executable);

// Reads one environment variable; nothing when it is unset.
using environment_lookup = std::function<std::optional<std::string>(std::string_view name)>;

inline constexpr std::string_view test_live_origin_variable = "RAREZARU_TEST_LIVE_ORIGIN";
inline constexpr std::string_view test_game_root_variable = "RAREZARU_TEST_GAME_ROOT_PEM";
inline constexpr std::string_view test_update_url_variable = "RAREZARU_TEST_UPDATE_URL";
inline constexpr std::string_view test_update_key_variable = "RAREZARU_TEST_UPDATE_PUBKEY";
inline constexpr std::string_view test_update_root_variable = "RAREZARU_TEST_UPDATE_ROOT_PEM";
inline constexpr std::string_view test_package_kind_variable = "RAREZARU_TEST_PACKAGE_KIND";
inline constexpr std::string_view test_fault_variable = "RAREZARU_TEST_FAULT";
inline constexpr std::string_view test_sandbox_program_variable = "RAREZARU_TEST_SANDBOX_PROGRAM";

// Everything an automation build (never a release) lets its tests override, in one place, so they
// can point the host at a simulated game and an update server of their own, on ports of their
// choosing with roots and keys made at test time:
// - RAREZARU_TEST_LIVE_ORIGIN replaces the live origin, and the PEM file that
//   RAREZARU_TEST_GAME_ROOT_PEM names replaces the game's root certificate;
// - RAREZARU_TEST_UPDATE_URL replaces the manifest's URL, RAREZARU_TEST_UPDATE_PUBKEY the public-key
//   setting, and RAREZARU_TEST_UPDATE_ROOT_PEM (PEM text) the update server's trusted root;
//   RAREZARU_TEST_PACKAGE_KIND makes the one test build act as either packaging kind;
// - RAREZARU_TEST_FAULT=context fails the settings as the context failure they are part of, and
//   RAREZARU_TEST_FAULT=shell makes the shell fail right after the display opens, so the tests can
//   reach those failures on purpose;
// - RAREZARU_TEST_SANDBOX_PROGRAM names the program the shell probes the web view's sandbox with
//   instead of bubblewrap, so the tests can meet a system that cannot make its namespaces.
// Unset variables leave their setting as it is. The failure text when the game's root file cannot
// be read, or the failure was forced.
std::variant<host_settings, std::string> with_test_overrides(host_settings settings, const environment_lookup& environment);

}  // namespace rarezaru::host
