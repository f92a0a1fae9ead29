#include "host_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using rarezaru::host::host_settings;
using rarezaru::host::with_test_overrides;

host_settings fixed() { return {"https://127.0.0.1:2999", {"/games/lockfile"}, "FIXED ROOT"}; }

rarezaru::host::environment_lookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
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
    const auto pem_path =
        std::filesystem::temp_directory_path() / ("rarezaru-test-root-" + std::to_string(::getpid()) + ".pem");
    std::ofstream(pem_path) << "TEST ROOT";
    const auto result = with_test_overrides(
        fixed(), environment({{"RAREZARU_TEST_LIVE_ORIGIN", "https://127.0.0.1:41234"}, {"RAREZARU_TEST_GAME_ROOT_PEM", pem_path.string()}}));
    std::filesystem::remove(pem_path);
    ASSERT_TRUE(std::holds_alternative<host_settings>(result)) << std::get<std::string>(result);
    const auto& settings = std::get<host_settings>(result);
    EXPECT_EQ(settings.live_origin, "https://127.0.0.1:41234");
    EXPECT_EQ(settings.game_root_certificate, "TEST ROOT");
    EXPECT_EQ(settings.lockfile_candidates, std::vector<std::filesystem::path>{"/games/lockfile"});
}

TEST(test_overrides, fail_when_the_named_root_cannot_be_read) {
    for (const std::string path : {"/nonexistent/root.pem", "/"}) {
        const auto result = with_test_overrides(fixed(), environment({{"RAREZARU_TEST_GAME_ROOT_PEM", path}}));
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << path;
        EXPECT_EQ(std::get<std::string>(result), "cannot read the root certificate that RAREZARU_TEST_GAME_ROOT_PEM names: " + path);
    }
}

}  // namespace
