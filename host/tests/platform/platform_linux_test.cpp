#include "platform/platform.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rarezaru::platform {
namespace testing = commands::testing;
namespace {

using std::filesystem::path;

struct data_folder_case {
    const char* name;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::optional<path> expected;
};

class LocalAppDataFolder : public ::testing::TestWithParam<data_folder_case> {};

TEST_P(LocalAppDataFolder, FollowsTheXdgDataHomeRules) {
    const testing::scoped_environment_variable xdg("XDG_DATA_HOME", GetParam().xdg_data_home);
    const testing::scoped_environment_variable home("HOME", GetParam().home);
    EXPECT_EQ(local_app_data_folder(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalAppDataFolder,
    ::testing::Values(data_folder_case{"xdg_set", "/srv/data", "/home/u", path("/srv/data")},
                      data_folder_case{"xdg_unset", std::nullopt, "/home/u", path("/home/u/.local/share")},
                      data_folder_case{"xdg_empty", "", "/home/u", path("/home/u/.local/share")},
                      data_folder_case{"xdg_relative_ignored", "relative/data", "/home/u", path("/home/u/.local/share")},
                      data_folder_case{"nothing_known", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ExecutablePath, NamesThisTestProgram) {
    const auto executable = executable_path();
    ASSERT_TRUE(executable.has_value());
    EXPECT_TRUE(executable->is_absolute());
    EXPECT_EQ(executable->filename(), "platform_tests");
}

}  // namespace
}  // namespace rarezaru::platform
