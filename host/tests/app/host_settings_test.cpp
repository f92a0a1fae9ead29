/*
 * Checks how with_test_overrides applies RAREZARU_TEST_ variables to a set of host settings. The
 * variables come from a lookup function passed in, so the tests never change the real process
 * environment. The result is either the adjusted settings or an error text, and the tests cover
 * both: unset variables leave values alone, set ones replace only their own fields, and an
 * unreadable file is an error.
 */
#include "host_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using rarezaru::host::host_settings;
using rarezaru::host::release_settings;
using rarezaru::host::with_test_overrides;

// Known values that no override produces, so a changed field shows. The fields are filled by
// position: live origin, lockfile candidates, game root certificate, then two groups left at their
// defaults.
host_settings fixed() { return {"https://127.0.0.1:2999", {"/games/lockfile"}, "FIXED ROOT", {}, {}}; }

// Stands in for the process environment. The map is moved into the returned function, so the
// lookup stays valid after this call ends.
rarezaru::host::environment_lookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        // An unset variable gives nothing, which is distinct from one set to an empty string.
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

TEST(test_overrides, leave_every_setting_alone_when_no_variable_is_set) {
    const auto result = with_test_overrides(fixed(), environment({}));
    ASSERT_TRUE(std::holds_alternative<host_settings>(result));
    const auto& settings = std::get<host_settings>(result);
    EXPECT_EQ(settings.live_origin, "https://127.0.0.1:2999");
    EXPECT_EQ(settings.game_root_certificate, "FIXED ROOT");
    EXPECT_EQ(settings.lockfile_candidates, std::vector<std::filesystem::path>{"/games/lockfile"});
}

TEST(test_overrides, replace_the_live_origin_and_the_root_with_the_named_file) {
    // The process id keeps test processes that run at the same time from sharing one file.
    const auto pem_path =
        std::filesystem::temp_directory_path() / ("rarezaru-test-root-" + std::to_string(::getpid()) + ".pem");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(pem_path) << "TEST ROOT";
    const auto result = with_test_overrides(
        fixed(), environment({{"RAREZARU_TEST_LIVE_ORIGIN", "https://127.0.0.1:41234"}, {"RAREZARU_TEST_GAME_ROOT_PEM", pem_path.string()}}));
    // Removed before the assertions, so a failed one leaves no file behind. The settings hold the
    // certificate's text, not its path, and no longer need the file.
    std::filesystem::remove(pem_path);
    ASSERT_TRUE(std::holds_alternative<host_settings>(result)) << std::get<std::string>(result);
    const auto& settings = std::get<host_settings>(result);
    EXPECT_EQ(settings.live_origin, "https://127.0.0.1:41234");
    EXPECT_EQ(settings.game_root_certificate, "TEST ROOT");
    EXPECT_EQ(settings.lockfile_candidates, std::vector<std::filesystem::path>{"/games/lockfile"});
}

TEST(test_overrides, fail_when_the_named_root_cannot_be_read) {
    // One path does not exist; the other exists but is a directory. Both must end in the error
    // that names the path instead of an empty certificate.
    for (const std::string path : {"/nonexistent/root.pem", "/"}) {
        const auto result = with_test_overrides(fixed(), environment({{"RAREZARU_TEST_GAME_ROOT_PEM", path}}));
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << path;
        EXPECT_EQ(std::get<std::string>(result), "cannot read the root certificate that RAREZARU_TEST_GAME_ROOT_PEM names: " + path);
    }
}

TEST(test_overrides, replace_only_the_update_settings_that_are_set) {
    const host_settings built_in = release_settings("/opt/rarezaru/rarezaru");
    // Copies the update part out of a temporary result; a reference here would dangle.
    const auto unchanged = std::get<host_settings>(with_test_overrides(built_in, environment({}))).update;
    EXPECT_EQ(unchanged.manifest_url, built_in.update.manifest_url);
    EXPECT_EQ(unchanged.public_key_base64, built_in.update.public_key_base64);
    EXPECT_EQ(unchanged.artifact_download.root_certificate_pem, built_in.update.artifact_download.root_certificate_pem);
    EXPECT_EQ(unchanged.platform.kind, built_in.update.platform.kind);

    // Unlike the game root variable, which names a file, RAREZARU_TEST_UPDATE_ROOT_PEM holds the
    // certificate text itself.
    const auto overridden = std::get<host_settings>(with_test_overrides(built_in, environment({
        {"RAREZARU_TEST_UPDATE_URL", "https://127.0.0.1:4443/rarezaru/latest.json"},
        {"RAREZARU_TEST_UPDATE_PUBKEY", "a2V5"},
        {"RAREZARU_TEST_UPDATE_ROOT_PEM", "-----BEGIN CERTIFICATE-----"},
        {"RAREZARU_TEST_PACKAGE_KIND", "deb"},
    }))).update;
    EXPECT_EQ(overridden.manifest_url, "https://127.0.0.1:4443/rarezaru/latest.json");
    EXPECT_EQ(overridden.public_key_base64, "a2V5");
    // One variable sets the root for both transfers, the manifest and the artifact.
    EXPECT_EQ(overridden.manifest_download.root_certificate_pem, "-----BEGIN CERTIFICATE-----");
    EXPECT_EQ(overridden.artifact_download.root_certificate_pem, "-----BEGIN CERTIFICATE-----");
    EXPECT_EQ(overridden.executable, "/opt/rarezaru/rarezaru");
    EXPECT_EQ(overridden.running_version, built_in.update.running_version);
#ifdef _WIN32
    const std::string system_key = "windows-x86_64";
#else
    const std::string system_key = "linux-x86_64";
#endif
    // Changing the kind to deb puts the more specific key first and keeps the plain system key as
    // a second choice.
    EXPECT_EQ(overridden.platform.keys(), (std::vector<std::string>{system_key + "-deb", system_key}));
}

// The shell's two overrides: only RAREZARU_TEST_FAULT=shell forces its failure (=context fails the
// settings themselves, another value is no fault), and the sandbox program is taken as named.
TEST(test_overrides, set_the_shells_failure_and_sandbox_program_only_when_asked) {
    // Unset and set to an unrelated value must both leave the failure empty.
    EXPECT_FALSE(std::get<host_settings>(with_test_overrides(fixed(), environment({}))).shell.forced_failure);
    EXPECT_FALSE(std::get<host_settings>(with_test_overrides(fixed(), environment({{"RAREZARU_TEST_FAULT", "other"}}))).shell.forced_failure);
    EXPECT_FALSE(std::get<host_settings>(with_test_overrides(fixed(), environment({}))).shell.sandbox_program);

    const auto shell = std::get<host_settings>(with_test_overrides(fixed(), environment({
        {"RAREZARU_TEST_FAULT", "shell"},
        {"RAREZARU_TEST_SANDBOX_PROGRAM", "/tmp/namespaceless"},
    }))).shell;
    // The forced failure is a message naming the variable, not the variable's value; the sandbox
    // path is passed on unchanged.
    EXPECT_EQ(shell.forced_failure, "shell failure forced by RAREZARU_TEST_FAULT");
    EXPECT_EQ(shell.sandbox_program, "/tmp/namespaceless");
}

}  // namespace
