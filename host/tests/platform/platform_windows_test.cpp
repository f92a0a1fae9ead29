#include "commands/lockfile.hpp"
#include "commands/meta_reader.hpp"
#include "commands/text_file.hpp"
#include "platform/install.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::platform {
namespace testing = commands::testing;
namespace {

using std::filesystem::path;

// Paths from and to the host's UTF-8 text.
path u8path(std::string_view text) { return path(std::u8string(text.begin(), text.end())); }
std::string text_of(const path& file) {
    const std::u8string text = file.u8string();
    return {text.begin(), text.end()};
}

// A name with letters from outside ASCII, as a user's or a folder's name may have.
const std::string non_ascii_name = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xD0\x98\xD0\xB3\xD1\x80\xD0\xB0";

std::string read_whole(const path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to a minute (a program's first start under Wine is slow) for `file` to exist.
bool wait_for(const path& file) {
    for (int i = 0; i < 1200; ++i) {
        if (std::filesystem::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(LocalAppDataFolder, IsTheKnownFolderOnADrive) {
    const auto folder = local_app_data_folder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_TRUE(folder->has_root_name()) << folder->string();  // "C:"
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
    EXPECT_EQ(folder->filename(), "Local");
}

TEST(UserAppFolders, AreTheProgramsFoldersUnderTheKnownFolder) {
    const auto local = local_app_data_folder();
    const auto folders = user_app_folders();
    ASSERT_TRUE(local && folders);
    EXPECT_EQ(folders->data, *local / "Rarezaru");
    EXPECT_EQ(folders->cache.parent_path(), folders->data);
    prepare_app_folders(*folders);
    EXPECT_TRUE(std::filesystem::is_directory(folders->data));
    EXPECT_TRUE(std::filesystem::is_directory(folders->cache));
}

TEST(ExecutablePath, NamesThisTestProgramWithItsDrive) {
    const auto executable = executable_path();
    ASSERT_TRUE(executable.has_value());
    EXPECT_TRUE(executable->is_absolute());
    EXPECT_TRUE(executable->has_root_name());
    EXPECT_EQ(executable->filename(), "platform_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(*executable));
}

TEST(EnvironmentVariable, GivesUnicodeAsUtf8AndNothingForWhatIsNotUnicode) {
    const char* name = "REVAVUZAD_EVIDIRAD";
    {
        const testing::scoped_environment_variable set(name, "D:\\" + non_ascii_name + "\\lockfile");
        EXPECT_EQ(environment_variable(name), "D:\\" + non_ascii_name + "\\lockfile");
    }
    {
        const testing::scoped_environment_variable set(name, "");
        EXPECT_EQ(environment_variable(name), "");
    }
    {
        const testing::scoped_environment_variable unset(name, std::nullopt);
        EXPECT_EQ(environment_variable(name), std::nullopt);
    }
    {
        // A long value: the first buffer is too small for it.
        const std::string long_value(5000, 'x');
        const testing::scoped_environment_variable set(name, long_value);
        EXPECT_EQ(environment_variable(name), long_value);
    }
    {
        // An unpaired surrogate has no UTF-8 form: the variable adds no lockfile candidate.
        const testing::scoped_environment_variable restore(name, std::nullopt);
        ASSERT_TRUE(::SetEnvironmentVariableW(L"REVAVUZAD_EVIDIRAD", L"C:\\games\\\xD800\\lockfile"));
        EXPECT_EQ(environment_variable(name), std::nullopt);
        EXPECT_EQ(commands::lockfile_candidates(commands::environment_text(name), game_install_folders()).size(), 3u);
    }
}

// The default install folders, in their order, on the Wine prefix's own C: drive.
TEST(LockfileCandidates, FindTheGameOnTheDefaultDrivesInOrder) {
    EXPECT_EQ(game_install_folders(), commands::windows_install_folders());
    const path first = game_install_folders()[0];
    const path third = game_install_folders()[2];
    struct cleanup {
        ~cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(R"(C:\Riot Games)", ignored);
            std::filesystem::remove_all(R"(C:\Program Files\Riot Games)", ignored);
        }
    } removes_them;
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(third);
    std::ofstream(third / "lockfile", std::ios::binary) << "LeagueClient:1:50003:third:https";
    const testing::scoped_environment_variable unset("REVAVUZAD_EVIDIRAD", std::nullopt);
    const auto candidates = [] {
        return commands::lockfile_candidates(commands::environment_text("REVAVUZAD_EVIDIRAD"), game_install_folders());
    };
    EXPECT_EQ(commands::find_lcu_credentials(candidates()), (commands::lcu_credentials{"50003", "third"}));

    std::ofstream(first / "lockfile", std::ios::binary) << "LeagueClient:1:50001:first:https";
    EXPECT_EQ(commands::find_lcu_credentials(candidates()), (commands::lcu_credentials{"50001", "first"}));

    // The environment's path, here with a drive letter and a non-ASCII folder, comes before all.
    const testing::temp_folder folder;
    const path named = folder.write(u8path(non_ascii_name) / "lockfile", "LeagueClient:1:50000:named:https");
    const testing::scoped_environment_variable set("REVAVUZAD_EVIDIRAD", text_of(named));
    EXPECT_EQ(commands::find_lcu_credentials(candidates()), (commands::lcu_credentials{"50000", "named"}));
}

// A server end of a named pipe, open while it lives, so that a client may connect to it.
class named_pipe {
public:
    named_pipe()
        : name_(LR"(\\.\pipe\rarezaru-test-)" + std::to_wstring(::GetCurrentProcessId())),
          handle_(::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr)) {}
    ~named_pipe() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    named_pipe(const named_pipe&) = delete;
    named_pipe& operator=(const named_pipe&) = delete;
    [[nodiscard]] bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] path where() const { return name_; }

private:
    std::wstring name_;
    HANDLE handle_;
};

TEST(ReadRegularFile, ReadsFilesOnlyAndNeverWaits) {
    const testing::temp_folder folder;
    const path plain = folder.write("plain", "LeagueClient:1:50000:s3cret:https");
    const path named = folder.write(u8path(non_ascii_name) / u8path(non_ascii_name + ".json"), "{}");
    std::filesystem::create_directories(folder.path() / "a folder");
    const named_pipe pipe;
    ASSERT_TRUE(pipe.open());

    struct read_case {
        const char* what;
        path file;
        std::size_t limit;
        std::optional<std::string> expected;
    };
    const std::vector<read_case> cases{
        {"a file by its drive-letter path", plain, 100, "LeagueClient:1:50000:s3cret:https"},
        {"a file under non-ASCII names", named, 100, "{}"},
        {"a file of exactly the limit", plain, 33, "LeagueClient:1:50000:s3cret:https"},
        {"a file over the limit", plain, 32, std::nullopt},
        {"a missing file", folder.path() / "missing", 100, std::nullopt},
        {"a folder", folder.path() / "a folder", 100, std::nullopt},
        {"a named pipe", pipe.where(), 100, std::nullopt},
        {"the null device", path(R"(\\.\NUL)"), 100, std::nullopt},
        {"the console", path("CONIN$"), 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On a worker, so that a read that waits fails the test instead of holding it.
        auto read = std::async(std::launch::async, [&] { return read_regular_file(c.file, c.limit); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(read.get(), c.expected);
    }
    // A pipe where the lockfile should be is passed over for the next candidate.
    const std::vector<path> candidates{pipe.where(), plain};
    EXPECT_EQ(commands::find_lcu_credentials(candidates), (commands::lcu_credentials{"50000", "s3cret"}));
}

// The game keeps its lockfile open while it runs, sharing reading and writing.
TEST(ReadRegularFile, ReadsALockfileAnotherProgramHoldsOpen) {
    const testing::temp_folder folder;
    const path lockfile = folder.path() / "lockfile";
    const HANDLE held = ::CreateFileW(lockfile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string text = "LeagueClient:1:50000:s3cret:https";
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(held, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    EXPECT_EQ(read_regular_file(lockfile, 100), text);
    ::CloseHandle(held);
}

// The program's own copy, started as a child by the tests below, runs this to report how it was
// started, then waits until told to end. Skipped when the test program runs as itself.
const char* child_folder_variable = "RAREZARU_TEST_CHILD_FOLDER";

TEST(ChildProcess, ReportsItsLaunch) {
    const auto folder = environment_variable(child_folder_variable);
    if (!folder) GTEST_SKIP() << "runs only as a child of the launch tests";
    const launch current = current_launch();
    std::string report = text_of(current.executable);
    for (const auto& argument : current.arguments) report += '\0' + argument;
    const path where = u8path(*folder);
    std::ofstream(where / "launch.part", std::ios::binary) << report;
    std::filesystem::rename(where / "launch.part", where / "launch");
    wait_for(where / "release");
    std::ofstream(where / "ended", std::ios::binary) << "";
}

struct child_report {
    std::string executable;
    std::vector<std::string> arguments;
};

child_report read_report(const path& file) {
    const std::string text = read_whole(file);
    child_report report;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const auto end = text.find('\0', start);
        auto piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (first) {
            report.executable = std::move(piece);
        } else {
            report.arguments.push_back(std::move(piece));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return report;
}

// A copy of this test program under a name with spaces and non-ASCII letters, and the arguments
// that start only its child test, with characters the command line must quote.
struct child_program {
    testing::temp_folder folder;
    path executable = folder.path() / u8path("rarezaru " + non_ascii_name + ".exe");
    std::vector<std::string> arguments{"--gtest_filter=ChildProcess.*", "two words", "a \"quoted\" word",
                                       "ends in a backslash\\", "", non_ascii_name};

    child_program() { std::filesystem::copy_file(executable_path().value(), executable); }
    ~child_program() {
        std::ofstream(folder.path() / "release", std::ios::binary) << "";
        wait_for(folder.path() / "ended");
    }
    child_program(const child_program&) = delete;
    child_program& operator=(const child_program&) = delete;
};

TEST(StartAgain, StartsTheProgramWithItsArguments) {
    const child_program child;
    const testing::scoped_environment_variable tell_child(child_folder_variable, text_of(child.folder.path()));
    std::vector<std::string> argv{text_of(child.executable)};
    argv.insert(argv.end(), child.arguments.begin(), child.arguments.end());
    ASSERT_EQ(start_again(launch{child.executable, argv}), std::nullopt);
    ASSERT_TRUE(wait_for(child.folder.path() / "launch"));
    const child_report report = read_report(child.folder.path() / "launch");
    EXPECT_EQ(report.executable, text_of(child.executable));
    EXPECT_EQ(report.arguments, argv);
}

TEST(StartAgain, FailsWithTheSystemsText) {
    const testing::temp_folder folder;
    const path missing = folder.path() / "missing.exe";
    const auto failed = start_again(launch{missing, {text_of(missing)}});
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->rfind("cannot start " + text_of(missing) + " again: ", 0), 0u) << *failed;
    EXPECT_EQ(failed->find("system error"), std::string::npos) << *failed;
}

TEST(OpenWithShell, OpensAProgramWithArguments) {
    const child_program child;
    const testing::scoped_environment_variable tell_child(child_folder_variable, text_of(child.folder.path()));
    ASSERT_EQ(open_with_shell(child.executable, child.arguments), std::nullopt);
    ASSERT_TRUE(wait_for(child.folder.path() / "launch"));
    const child_report report = read_report(child.folder.path() / "launch");
    ASSERT_FALSE(report.arguments.empty());
    EXPECT_EQ(std::vector<std::string>(report.arguments.begin() + 1, report.arguments.end()), child.arguments);
}

TEST(OpenWithShell, FailsWithTheSystemsText) {
    const testing::temp_folder folder;
    const path missing = folder.path() / "missing.exe";
    const auto failed = open_with_shell(missing, {"/P"});
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->rfind("cannot open " + text_of(missing) + ": ", 0), 0u) << *failed;
    EXPECT_GT(failed->size(), ("cannot open " + text_of(missing) + ": ").size()) << *failed;
    EXPECT_EQ(failed->find("system error"), std::string::npos) << *failed;
}

std::vector<path> names_in(const path& folder) {
    std::vector<path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(PackageFolder, IsTheUpdatesFolderInTheProgramsCache) {
    const auto local = local_app_data_folder();
    ASSERT_TRUE(local);
    EXPECT_EQ(package_folder(), *local / "Rarezaru" / "cache" / "updates");
}

// The verified installer, downloaded into the updates folder, is started under its setup name with
// exactly "/PASSIVE", and is the one file left there. Here the installer is a copy of this test
// program, which the environment tells to run only its child test.
TEST(HandInstallerOver, StartsTheDownloadUnderItsSetupNameWithPassive) {
    const child_program child;
    const testing::temp_folder updates;
    updates.write("Rarezaru-0.3.0-setup.exe", "the installer handed over before");
    auto created = download_file::create(updates.path(), "rarezaru.exe");
    ASSERT_TRUE(std::holds_alternative<download_file>(created));
    auto& installer = std::get<download_file>(created);
    ASSERT_TRUE(installer.append(read_whole(child.executable)));

    const testing::scoped_environment_variable tell_child(child_folder_variable, text_of(child.folder.path()));
    const testing::scoped_environment_variable only_child_test("GTEST_FILTER", "ChildProcess.*");
    ASSERT_EQ(hand_installer_over(installer, "Rarezaru-0.3.1-setup.exe"), std::nullopt);
    ASSERT_TRUE(wait_for(child.folder.path() / "launch"));
    const child_report report = read_report(child.folder.path() / "launch");
    const path started = updates.path() / "Rarezaru-0.3.1-setup.exe";
    EXPECT_EQ(report.executable, text_of(started));
    EXPECT_EQ(report.arguments, (std::vector<std::string>{text_of(started), "/PASSIVE"}));
    EXPECT_EQ(names_in(updates.path()), std::vector<path>{"Rarezaru-0.3.1-setup.exe"});
    EXPECT_EQ(read_whole(started), read_whole(child.executable));
}

// While a download is open no one else can change, rename or remove it, so a later run tells it from
// the leftover of a run that ended, which it removes.
TEST(DownloadFile, AnOpenDownloadIsKeptFromOthersAndAnAbandonedOneIsRemoved) {
    const testing::temp_folder folder;
    const path abandoned = folder.write(".rarezaru.exe.update-a1b2c3", "left by a run that ended");
    auto created = download_file::create(folder.path(), "rarezaru.exe");
    ASSERT_TRUE(std::holds_alternative<download_file>(created));
    auto& open = std::get<download_file>(created);
    ASSERT_TRUE(open.append("arriving"));

    for (const DWORD access : {DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
        const HANDLE other = ::CreateFileW(open.path().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << access;
        if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    }
    EXPECT_FALSE(::MoveFileExW(open.path().c_str(), (folder.path() / "elsewhere").c_str(), 0));

    remove_abandoned_downloads(folder.path(), "rarezaru.exe");
    EXPECT_EQ(names_in(folder.path()), std::vector<path>{open.path().filename()});
    EXPECT_FALSE(std::filesystem::exists(abandoned));
}

}  // namespace
}  // namespace rarezaru::platform
