#include "commands/commands.hpp"
#include "commands/meta_reader.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rarezaru::commands {
namespace {

using nlohmann::json;
using std::filesystem::path;

struct search_list_case {
    const char* name;
    meta_locations locations;
    std::vector<path> expected;
};

class MetaSearchList : public ::testing::TestWithParam<search_list_case> {};

TEST_P(MetaSearchList, KeepsTheFixedOrderAndLeavesOutUnknownFolders) {
    EXPECT_EQ(meta_search_list(GetParam().locations), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetaSearchList,
    ::testing::Values(
        search_list_case{"all_four",
                         {path("/home/u/.local/share"), path("/opt/rarezaru/rarezaru"), true},
                         {"/home/u/.local/share/Rarezaru/meta.json", "data/meta.json", "../data/meta.json",
                          "/opt/rarezaru/data/meta.json"}},
        search_list_case{"without_the_working_folder",
                         {path("/home/u/.local/share"), path("/opt/rarezaru/rarezaru"), false},
                         {"/home/u/.local/share/Rarezaru/meta.json", "/opt/rarezaru/data/meta.json"}},
        // An installed executable's data lives in the share folder beside its bin folder.
        search_list_case{"installed_in_usr_bin",
                         {path("/home/u/.local/share"), path("/usr/bin/rarezaru"), false},
                         {"/home/u/.local/share/Rarezaru/meta.json", "/usr/share/rarezaru/meta.json"}},
        search_list_case{"installed_under_a_prefix",
                         {std::nullopt, path("/tmp/root/usr/local/bin/rarezaru"), false},
                         {"/tmp/root/usr/local/share/rarezaru/meta.json"}},
        search_list_case{"in_a_folder_named_like_bin", {std::nullopt, path("/opt/sbin/rarezaru"), false},
                         {"/opt/sbin/data/meta.json"}},
        search_list_case{"no_known_folders", {std::nullopt, std::nullopt, true}, {"data/meta.json", "../data/meta.json"}},
        search_list_case{"executable_without_parent", {std::nullopt, path("rarezaru"), true},
                         {"data/meta.json", "../data/meta.json"}},
        search_list_case{"nothing_at_all", {std::nullopt, path("rarezaru"), false}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The content of each of the four entries in search order; nothing means no file there.
using entry_contents = std::array<std::optional<std::string>, 4>;

struct read_case {
    const char* name;
    entry_contents entries;
    std::optional<json> expected;  // nothing: "no-meta"
};

class ReadMeta : public ::testing::TestWithParam<read_case> {};

TEST_P(ReadMeta, ReturnsTheFirstFileThatIsOneJsonValue) {
    const testing::temp_folder root;
    const std::array<path, 4> relative{"local/Rarezaru/meta.json", "work/data/meta.json", "data/meta.json",
                                       "bin/data/meta.json"};
    std::vector<path> search_list;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        if (GetParam().entries[i]) root.write(relative[i], *GetParam().entries[i]);
        search_list.push_back(root.path() / relative[i]);
    }

    const command_result result = read_meta(search_list);

    if (GetParam().expected) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), *GetParam().expected);
    } else {
        ASSERT_FALSE(result.ok()) << result.value();
        EXPECT_EQ(result.error(), "no-meta");
    }
}

const std::string later_file = R"({"schema": 2})";

// `levels` arrays, each inside the one before.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMeta,
    ::testing::Values(
        read_case{"first_entry_wins", {R"({"schema": 1})", later_file, later_file, later_file}, json{{"schema", 1}}},
        read_case{"wrong_shape_still_wins", {"1", later_file, std::nullopt, std::nullopt}, json(1)},
        read_case{"null_is_a_value", {"null", later_file, std::nullopt, std::nullopt}, json(nullptr)},
        read_case{"white_space_around_value", {" \n[1, 2]\t\r\n", later_file, std::nullopt, std::nullopt}, json{1, 2}},
        read_case{"broken_json_skipped", {R"({"schema": )", later_file, std::nullopt, std::nullopt}, json{{"schema", 2}}},
        read_case{"trailing_text_skipped", {R"({"schema": 1} extra)", later_file, std::nullopt, std::nullopt},
                  json{{"schema", 2}}},
        read_case{"byte_order_mark_skipped", {"\xEF\xBB\xBF{\"schema\": 1}", later_file, std::nullopt, std::nullopt},
                  json{{"schema", 2}}},
        read_case{"empty_file_skipped", {"", later_file, std::nullopt, std::nullopt}, json{{"schema", 2}}},
        // The parser refuses a number beyond the range of a double with an error of its own kind.
        read_case{"number_too_large_skipped", {R"({"schema": 1e400})", later_file, std::nullopt, std::nullopt},
                  json{{"schema", 2}}},
        // A value nested this deep would overflow the stack when it is written out for the page.
        read_case{"nested_too_deep_skipped", {nested_arrays(100000), later_file, std::nullopt, std::nullopt},
                  json{{"schema", 2}}},
        read_case{"nested_to_the_limit_kept", {nested_arrays(512), later_file, std::nullopt, std::nullopt},
                  json::parse(nested_arrays(512))},
        read_case{"nested_past_the_limit_skipped", {nested_arrays(513), later_file, std::nullopt, std::nullopt},
                  json{{"schema", 2}}},
        read_case{"not_utf8_skipped", {"\"caf\xE9\"", later_file, std::nullopt, std::nullopt}, json{{"schema", 2}}},
        read_case{"only_beside_executable", {std::nullopt, std::nullopt, std::nullopt, R"({"schema": 4})"},
                  json{{"schema", 4}}},
        read_case{"nothing_parses", {"{", "", "\xEF\xBB\xBF" "1", "1 2"}, std::nullopt},
        read_case{"no_file_anywhere", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// The page finds a champion's entry by the first key in the file's order that matches it, so the
// members must reach it in that order, not sorted.
TEST(ReadMetaMembers, KeepInTheFilesOrder) {
    const testing::temp_folder root;
    const std::string text = R"({"version":"14.10","agg":{"Ksante":{"games":9},"KSante":{"games":3},"Ahri":{}}})";
    const std::vector<path> search_list{root.write("data/meta.json", text)};

    const command_result result = read_meta(search_list);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().dump(), text);
}

// The program's own read_meta looks in the XDG data folder first.
// The Linux defaults: the XDG data folder, and no "data" beside the working folder. Windows' known
// folder is checked by the platform tests there.
#ifndef _WIN32
TEST(ReadMetaDefaults, ReadsTheFileUnderTheUsersDataFolder) {
    const testing::temp_folder data_home;
    data_home.write("Rarezaru/meta.json", R"({"schema": 7})");
    const testing::scoped_environment_variable xdg("XDG_DATA_HOME", data_home.path().string());

    const command_result result = commands::read_meta();

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), (json{{"schema", 7}}));
}

// On Linux the program starts from wherever its launcher puts it (often the home folder), so a
// "data" folder there or one level up is nobody's statistics file.
TEST(ReadMetaDefaults, LooksInNoDataFolderUnderTheWorkingFolder) {
    const testing::temp_folder root;
    root.write("home/data/meta.json", R"({"schema": 1})");
    root.write("data/meta.json", R"({"schema": 2})");
    std::filesystem::create_directories(root.path() / "share");
    const testing::scoped_environment_variable xdg("XDG_DATA_HOME", (root.path() / "share").string());
    const testing::scoped_working_folder working(root.path() / "home");

    const command_result result = commands::read_meta();

    ASSERT_FALSE(result.ok()) << result.value();
    EXPECT_EQ(result.error(), "no-meta");
}
#endif

// A file past the size limit is refused unread, like an unreadable one, and the search goes on.
TEST(ReadMetaSize, AFileOverTheLimitIsSkipped) {
    const testing::temp_folder root;
    const std::size_t limit = statistics_file_size_limit;
    const std::vector<path> search_list{root.write("local/meta.json", "[1]" + std::string(limit - 3, ' ')),
                                        root.write("over/meta.json", "[2]" + std::string(limit - 2, ' ')),
                                        root.write("data/meta.json", later_file)};

    const command_result at_limit = read_meta(search_list);
    const command_result past_limit = read_meta(std::span(search_list).subspan(1));

    ASSERT_TRUE(at_limit.ok()) << at_limit.error();
    EXPECT_EQ(at_limit.value(), json::array({1}));
    ASSERT_TRUE(past_limit.ok()) << past_limit.error();
    EXPECT_EQ(past_limit.value(), (json{{"schema", 2}}));
}

}  // namespace
}  // namespace rarezaru::commands
