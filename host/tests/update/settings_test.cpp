/*
 * Checks that with_test_overrides() replaces just those settings for which its lookup function
 * returns a value. The lookup is a lambda, backed by a map in the second half, so the test sets no
 * environment variables.
 */
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <map>

namespace rarezaru::update {
namespace {

TEST(TestOverrides, ReplaceOnlyTheSettingsThatAreSet) {
    const updater_settings built_in = built_in_settings("/opt/rarezaru/rarezaru");
    // A lookup that answers nullopt to every name stands for an environment with none of the
    // variables set.
    const auto unchanged = with_test_overrides(built_in, [](const char*) { return std::nullopt; });
    EXPECT_EQ(unchanged.manifest_url, built_in.manifest_url);
    EXPECT_EQ(unchanged.public_key_base64, built_in.public_key_base64);
    EXPECT_EQ(unchanged.artifact_download.root_certificate_pem, built_in.artifact_download.root_certificate_pem);
    EXPECT_EQ(unchanged.platform.kind, built_in.platform.kind);

    const std::map<std::string, std::string> variables{
        {"RAREZARU_TEST_UPDATE_URL", "https://127.0.0.1:4443/rarezaru/latest.json"},
        {"RAREZARU_TEST_UPDATE_PUBKEY", "a2V5"},
        {"RAREZARU_TEST_UPDATE_ROOT_PEM", "-----BEGIN CERTIFICATE-----"},
        {"RAREZARU_TEST_PACKAGE_KIND", "deb"},
    };
    const auto overridden = with_test_overrides(built_in, [&](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
    EXPECT_EQ(overridden.manifest_url, "https://127.0.0.1:4443/rarezaru/latest.json");
    EXPECT_EQ(overridden.public_key_base64, "a2V5");
    // One root variable has to reach both downloads, the manifest's and the artifact's; a test
    // server could otherwise serve only one of them.
    EXPECT_EQ(overridden.manifest_download.root_certificate_pem, "-----BEGIN CERTIFICATE-----");
    EXPECT_EQ(overridden.artifact_download.root_certificate_pem, "-----BEGIN CERTIFICATE-----");
    // The executable and the running version match none of the variables in the map, so they keep
    // their built-in values.
    EXPECT_EQ(overridden.executable, "/opt/rarezaru/rarezaru");
    EXPECT_EQ(overridden.running_version, built_in.running_version);
    // The kind override changes only the suffix of the first key; the shorter key stays the same.
    EXPECT_EQ(overridden.platform.keys(), (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
}

}  // namespace
}  // namespace rarezaru::update
