/*
 * Checks how the client's lockfile is found and read, in three stages: one text parsed into a port
 * and password, the list of paths to try, and the search along such a list for the first usable
 * file. Parsing and searching are driven by tables whose rows each run as a test of their own,
 * with an empty optional standing for a refusal. The search runs on real files in a temporary
 * folder made afresh for each row.
 */
#include "commands/lockfile.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rarezaru::commands {

// GoogleTest finds this printer by argument-dependent lookup when a comparison fails, so it must
// stay outside the unnamed namespace below, where that lookup would miss it.
void PrintTo(const lcu_credentials& credentials, std::ostream* out) {
    *out << "{port " << credentials.port << ", password " << credentials.password << "}";
}

namespace {

// One row of the parsing table. `name` becomes the last part of the test's name, so it must be
// unique in its table and hold only letters, digits and underscores.
struct lockfile_case {
    const char* name;
    std::string text;
    // Empty when the text must be refused as a whole; there is no partial result with just a port
    // or just a password.
    std::optional<lcu_credentials> expected;
};

class LockfileText : public ::testing::TestWithParam<lockfile_case> {};

// Comparing the whole optional checks both that the text parses and that the two fields are right.
TEST_P(LockfileText, GivesFieldsThreeAndFourOfAtLeastFive) {
    EXPECT_EQ(parse_lockfile(GetParam().text), GetParam().expected);
}

// Fields are counted by their colons, empty ones included: "::54321:s3cret:" splits into "", "",
// "54321", "s3cret" and "", which makes five and so parses, while a text that ends after the
// password has four and is refused. A line break does not stand in for the missing fifth field.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockfileText,
    ::testing::Values(
        lockfile_case{"five_fields", "LeagueClient:8120:54321:s3cret:https", lcu_credentials{"54321", "s3cret"}},
        lockfile_case{"line_break_at_end", "LeagueClient:8120:54321:s3cret:https\r\n", lcu_credentials{"54321", "s3cret"}},
        lockfile_case{"unicode_blanks_around", "\xE3\x80\x80 \tLeagueClient:8120:54321:s3cret:https \xC2\xA0\n",
                      lcu_credentials{"54321", "s3cret"}},
        lockfile_case{"six_or_more_fields", "LeagueClient:8120:54321:s3cret:https:x:y", lcu_credentials{"54321", "s3cret"}},
        lockfile_case{"password_with_colon_is_cut", "LeagueClient:8120:54321:pass:word:https", lcu_credentials{"54321", "pass"}},
        lockfile_case{"empty_fields_count", "::54321:s3cret:", lcu_credentials{"54321", "s3cret"}},
        lockfile_case{"port_1", "LeagueClient:8120:1:s3cret:https", lcu_credentials{"1", "s3cret"}},
        lockfile_case{"port_65535", "LeagueClient:8120:65535:s3cret:https", lcu_credentials{"65535", "s3cret"}},
        // The port goes into the request's URL: anything but a plain number could move the request
        // (and the password) elsewhere, so such a lockfile does not parse.
        lockfile_case{"port_empty", "LeagueClient:8120::s3cret:https", std::nullopt},
        lockfile_case{"port_not_a_number", "LeagueClient:8120:not-a-port:s3cret:https", std::nullopt},
        lockfile_case{"port_0", "LeagueClient:8120:0:s3cret:https", std::nullopt},
        lockfile_case{"port_65536", "LeagueClient:8120:65536:s3cret:https", std::nullopt},
        lockfile_case{"port_with_sign", "LeagueClient:8120:+8443:s3cret:https", std::nullopt},
        lockfile_case{"port_with_blank", "LeagueClient:8120:8443 :s3cret:https", std::nullopt},
        lockfile_case{"port_rewriting_the_path", "LeagueClient:8120:18443/x?:s3cret:https", std::nullopt},
        lockfile_case{"port_dropping_the_path", "LeagueClient:8120:18443#:s3cret:https", std::nullopt},
        lockfile_case{"port_naming_a_host", "LeagueClient:8120:1@example.org:s3cret:https", std::nullopt},
        lockfile_case{"port_of_many_digits", "LeagueClient:8120:0000000000008443:s3cret:https", std::nullopt},
        lockfile_case{"port_in_other_digits", "LeagueClient:8120:\xD9\xA8\xD9\xA0:s3cret:https", std::nullopt},
        // The password would be cut at a NUL on its way to the HTTP client.
        lockfile_case{"password_with_nul", std::string("LeagueClient:8120:54321:s3\0cret:https", 37), std::nullopt},
        lockfile_case{"four_fields", "LeagueClient:8120:54321:s3cret", std::nullopt},
        lockfile_case{"four_fields_and_line_break", "LeagueClient:8120:54321:s3cret\n", std::nullopt},
        lockfile_case{"only_white_space", " \r\n", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// Passes the folders in as an argument, so the Windows list is checked on every platform and an
// empty list can stand for a system without install folders.
TEST(LockfileCandidates, EnvironmentPathComesFirstThenTheInstallFolders) {
    const std::vector<std::filesystem::path> windows_defaults{
        std::filesystem::path(R"(C:\Riot Games\League of Legends)") / "lockfile",
        std::filesystem::path(R"(D:\Riot Games\League of Legends)") / "lockfile",
        std::filesystem::path(R"(C:\Program Files\Riot Games\League of Legends)") / "lockfile",
    };
    const auto windows_folders = windows_install_folders();
    EXPECT_EQ(lockfile_candidates(std::nullopt, windows_folders), windows_defaults);

    auto with_environment = windows_defaults;
    // The environment's path is expected exactly as given, with no "lockfile" appended: it names
    // the file, while the install folders name its parent.
    with_environment.insert(with_environment.begin(), "/games/client/lockfile");
    EXPECT_EQ(lockfile_candidates("/games/client/lockfile", windows_folders), with_environment);

    // Where the client installs nowhere, the environment variable is the one place to look.
    EXPECT_EQ(lockfile_candidates("/games/client/lockfile", {}),
              std::vector<std::filesystem::path>{"/games/client/lockfile"});
    EXPECT_TRUE(lockfile_candidates(std::nullopt, {}).empty());
}

// One candidate in the search order: no file, a folder in its place, or a file with this content.
struct candidate {
    // Only `file` makes use of `content`; the other two kinds leave it empty.
    enum class kind { missing, folder, file } what;
    std::string content;
};
candidate missing() { return {candidate::kind::missing, {}}; }
candidate folder() { return {candidate::kind::folder, {}}; }
candidate file(std::string content) { return {candidate::kind::file, std::move(content)}; }
// `text` followed by blanks up to `size` bytes.
std::string padded(std::string text, std::size_t size) { return text + std::string(size - text.size(), ' '); }
// The password repeats the port, so a result shows which candidate it came from: "2002" gives the
// password "pw2002", and a mix of two files would not match.
candidate well_formed(const std::string& port) { return file("LeagueClient:8120:" + port + ":pw" + port + ":https\n"); }

// One row of the search table; an empty `expected` means that no candidate may be accepted.
struct search_case {
    const char* name;
    std::vector<candidate> candidates;  // the first plays the environment variable's part
    std::optional<lcu_credentials> expected;
};

class LockfileSearch : public ::testing::TestWithParam<search_case> {};

// Builds the row's candidates on disk in order, then hands the search their paths alone.
TEST_P(LockfileSearch, FirstCandidateThatReadsAndParsesWins) {
    testing::temp_folder folder_root;
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < GetParam().candidates.size(); ++i) {
        const auto& c = GetParam().candidates[i];
        // Each candidate gets a folder of its own, install0, install1 and so on, because they all
        // share the file name "lockfile".
        const auto relative = std::filesystem::path("install" + std::to_string(i)) / "lockfile";
        // Makes a folder that is itself called "lockfile", so the path exists but cannot be read
        // as a file.
        if (c.what == candidate::kind::folder) std::filesystem::create_directories(folder_root.path() / relative);
        if (c.what == candidate::kind::file) folder_root.write(relative, c.content);
        // The path is added for a missing candidate too; otherwise the search would never meet a
        // path with nothing behind it.
        paths.push_back(folder_root.path() / relative);
    }
    EXPECT_EQ(find_lcu_credentials(paths), GetParam().expected);
}

// Rows that expect a skip put a well-formed file last, so success shows that the search went on
// rather than gave up. The two size rows differ by one blank: blanks at the end do not stop a text
// from parsing, so only the size can explain why the longer file loses to "2002".
INSTANTIATE_TEST_SUITE_P(
    Cases, LockfileSearch,
    ::testing::Values(
        search_case{"environment_wins_over_default", {well_formed("1001"), well_formed("2002")}, lcu_credentials{"1001", "pw1001"}},
        search_case{"four_field_environment_lockfile_skipped",
                    {file("LeagueClient:8120:1001:pw"), well_formed("2002")}, lcu_credentials{"2002", "pw2002"}},
        search_case{"missing_candidate_skipped", {missing(), missing(), well_formed("3003")}, lcu_credentials{"3003", "pw3003"}},
        search_case{"folder_in_place_of_file_skipped", {folder(), well_formed("2002")}, lcu_credentials{"2002", "pw2002"}},
        search_case{"non_utf8_candidate_skipped",
                    {file("LeagueClient:8120:1001:pw\xC0\xAF:https"), well_formed("2002")}, lcu_credentials{"2002", "pw2002"}},
        // Far larger than any lockfile the client writes: refused unread, like an unreadable file.
        search_case{"candidate_at_size_limit_read",
                    {file(padded("LeagueClient:8120:1001:pw1001:https", lockfile_size_limit)), well_formed("2002")},
                    lcu_credentials{"1001", "pw1001"}},
        search_case{"candidate_past_size_limit_skipped",
                    {file(padded("LeagueClient:8120:1001:pw1001:https", lockfile_size_limit + 1)), well_formed("2002")},
                    lcu_credentials{"2002", "pw2002"}},
        search_case{"nothing_usable", {missing(), file("a:b:c:d"), folder(), file("")}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rarezaru::commands
