#include "platform/platform.hpp"
#include "platform/process.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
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

struct app_folders_case {
    const char* name;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> xdg_cache_home;
    path data;
    path cache;
};

class UserAppFolders : public ::testing::TestWithParam<app_folders_case> {};

// Both folders carry the one name, under the XDG folders or the home folder's defaults for them.
TEST_P(UserAppFolders, AreTheProgramsNameUnderTheXdgFolders) {
    const testing::scoped_environment_variable data("XDG_DATA_HOME", GetParam().xdg_data_home);
    const testing::scoped_environment_variable cache("XDG_CACHE_HOME", GetParam().xdg_cache_home);
    const testing::scoped_environment_variable home("HOME", "/home/u");
    const auto folders = user_app_folders();
    ASSERT_TRUE(folders.has_value());
    EXPECT_EQ(folders->data, GetParam().data);
    EXPECT_EQ(folders->cache, GetParam().cache);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserAppFolders,
    ::testing::Values(app_folders_case{"xdg_set", "/srv/data", "/srv/cache", "/srv/data/Rarezaru", "/srv/cache/Rarezaru"},
                      app_folders_case{"xdg_unset", std::nullopt, std::nullopt, "/home/u/.local/share/Rarezaru", "/home/u/.cache/Rarezaru"},
                      app_folders_case{"xdg_relative_ignored", "data", "", "/home/u/.local/share/Rarezaru", "/home/u/.cache/Rarezaru"}),
    [](const auto& test) { return std::string(test.param.name); });

std::string content_of(const path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An install from before the one name kept its web storage (the user's settings) in "rarezaru".
class EarlierInstall : public ::testing::Test {
protected:
    testing::temp_folder root;
    app_folders folders{root.path() / "share" / "Rarezaru", root.path() / "cache" / "Rarezaru"};
};

TEST_F(EarlierInstall, ItsFoldersMoveWholeUnderTheOneName) {
    root.write("share/rarezaru/localstorage/app.localstorage", "settings");
    root.write("cache/rarezaru/updates/rarezaru_0.3.0_amd64.deb", "package");
    prepare_app_folders(folders);
    EXPECT_EQ(content_of(folders.data / "localstorage" / "app.localstorage"), "settings");
    EXPECT_EQ(content_of(folders.cache / "updates" / "rarezaru_0.3.0_amd64.deb"), "package");
    EXPECT_FALSE(std::filesystem::exists(root.path() / "share" / "rarezaru"));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "cache" / "rarezaru"));
}

// The statistics collector may have made the new folder first: the web storage joins its file, and
// what the new folder already has is never replaced by the earlier one's.
TEST_F(EarlierInstall, ItsEntriesJoinAFolderTheStatisticsCollectorMade) {
    root.write("share/Rarezaru/meta.json", "new statistics");
    root.write("share/rarezaru/localstorage/app.localstorage", "settings");
    root.write("share/rarezaru/meta.json", "old statistics");
    prepare_app_folders(folders);
    EXPECT_EQ(content_of(folders.data / "localstorage" / "app.localstorage"), "settings");
    EXPECT_EQ(content_of(folders.data / "meta.json"), "new statistics");
    EXPECT_EQ(content_of(root.path() / "share" / "rarezaru" / "meta.json"), "old statistics");
}

TEST_F(EarlierInstall, NoneMeansFreshFoldersForThisUserAlone) {
    prepare_app_folders(folders);
    for (const auto& folder : {folders.data, folders.cache}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700U) << folder;
    }
    prepare_app_folders(folders);  // a second start finds them made
    EXPECT_TRUE(std::filesystem::is_directory(folders.data));
}

// What the sandbox check relies on: success only on status 0, the standard error without the
// standard output, and a program that cannot start told apart from one that failed.
TEST(RunToEnd, TellsSuccessFailureAndNoStartApart) {
    const auto quiet = std::get<finished_program>(run_to_end({"/bin/sh", "-c", "echo out; exit 0"}));
    EXPECT_TRUE(quiet.succeeded);
    EXPECT_EQ(quiet.error_output, "");

    const auto failed = std::get<finished_program>(run_to_end({"/bin/sh", "-c", "echo out; echo 'no namespaces' >&2; exit 1"}));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.error_output, "no namespaces\n");

    EXPECT_FALSE(std::get<finished_program>(run_to_end({"/bin/sh", "-c", "kill -TERM $$"})).succeeded);
    const auto missing = run_to_end({"/nonexistent/bwrap"});
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing), "No such file or directory");
}

TEST(ExecutablePath, NamesThisTestProgram) {
    const auto executable = executable_path();
    ASSERT_TRUE(executable.has_value());
    EXPECT_TRUE(executable->is_absolute());
    EXPECT_EQ(executable->filename(), "platform_tests");
}

}  // namespace
}  // namespace rarezaru::platform
