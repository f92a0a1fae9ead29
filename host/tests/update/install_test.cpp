#include "platform/install.hpp"

#include "artifact_server.hpp"
#include "test_files.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace rarezaru::update {
namespace {

namespace support = testing::support;
using testing::patterned_bytes;
using testing::names_in;
using testing::read_file;
using ::testing::HasSubstr;

const std::string old_program = patterned_bytes(20'000, 7);
const std::string new_program = patterned_bytes(60'000, 8);

// Installs `artifact` as the updater does: downloaded into a file beside the executable first.
std::optional<platform::install_failure> install_artifact(const std::filesystem::path& executable, std::string_view artifact) {
    auto created = platform::download_file::create(executable.parent_path(), "rarezaru");
    if (auto* failed = std::get_if<platform::install_failure>(&created)) return *failed;
    auto& file = std::get<platform::download_file>(created);
    if (!file.append(artifact)) return platform::install_failure{"cannot write the new program"};
    return platform::install_artifact(executable, file);
}

TEST(Install, ReplacesTheProgramWithAnExecutableCopyOfTheArtifact) {
    const support::temp_folder folder;
    const auto executable = folder.write("rarezaru", old_program);
    std::filesystem::permissions(executable, std::filesystem::perms(0644));

    ASSERT_EQ(install_artifact(executable, new_program), std::nullopt);
    EXPECT_EQ(read_file(executable), new_program);
    struct stat installed {};
    ASSERT_EQ(::stat(executable.c_str(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, 0755u);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rarezaru"});
}

TEST(Install, AProgramNotReadableByOthersStaysSo) {
    const support::temp_folder folder;
    const auto executable = folder.write("rarezaru", old_program);
    std::filesystem::permissions(executable, std::filesystem::perms(04750));  // set-user-id is not carried over

    ASSERT_EQ(install_artifact(executable, new_program), std::nullopt);
    struct stat installed {};
    ASSERT_EQ(::stat(executable.c_str(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, 0750u);
}

// A write that fails part of the way (here: a file-size limit, as a full disk would) leaves the old
// program as it was and no temporary file behind.
TEST(Install, AFailedWriteLeavesTheOldProgramAndNoTemporaryFile) {
    const support::temp_folder folder;
    const auto executable = folder.write("rarezaru", old_program);

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 30'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failed = install_artifact(executable, new_program);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_TRUE(failed);
    EXPECT_THAT(failed->reason, HasSubstr("cannot write the new program"));
    EXPECT_EQ(read_file(executable), old_program);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rarezaru"});
}

TEST(Install, RefusesATargetThatIsNotAnExistingFile) {
    const support::temp_folder folder;
    std::filesystem::create_directory(folder.path() / "rarezaru");
    const struct {
        std::filesystem::path target;
        const char* reason;
    } cases[] = {
        {folder.path() / "missing", "cannot read"},
        {folder.path() / "rarezaru", "is not a regular file"},
    };
    for (const auto& c : cases) {
        const auto failed = install_artifact(c.target, new_program);
        ASSERT_TRUE(failed) << c.target;
        EXPECT_THAT(failed->reason, HasSubstr(c.reason));
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rarezaru"});
    }
}

// Another program of the same user puts a file of its own under the download's name after the
// check: the install puts the old program back and removes that file.
TEST(Install, AFileSwappedInAfterItsCheckIsNotInstalled) {
    const support::temp_folder folder;
    const auto executable = folder.write("rarezaru", old_program);
    {
        auto created = platform::download_file::create(folder.path(), "rarezaru");
        auto& file = std::get<platform::download_file>(created);
        ASSERT_TRUE(file.append(new_program));
        const auto impostor = folder.write("impostor", "#!/bin/sh\necho not the update\n");
        ASSERT_EQ(::rename(impostor.c_str(), file.path().c_str()), 0);

        const auto failed = platform::install_artifact(executable, file);
        ASSERT_TRUE(failed);
        EXPECT_THAT(failed->reason, HasSubstr("changed after its check"));
        EXPECT_EQ(read_file(executable), old_program);
    }
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rarezaru"});
}

// What verification reads is the download's open file, whatever its name holds by then.
TEST(Install, TheVerifiedBytesAreTheOpenFilesNotWhatItsNameHolds) {
    const support::temp_folder folder;
    auto created = platform::download_file::create(folder.path(), "rarezaru");
    auto& file = std::get<platform::download_file>(created);
    ASSERT_TRUE(file.append(new_program));
    const auto impostor = folder.write("impostor", "something else");
    ASSERT_EQ(::rename(impostor.c_str(), file.path().c_str()), 0);

    const auto mapped = platform::mapped_file::of(file);
    ASSERT_TRUE(std::holds_alternative<platform::mapped_file>(mapped));
    EXPECT_EQ(std::get<platform::mapped_file>(mapped).bytes(), new_program);
}

// A run killed mid-download leaves its hidden partial file; the next run removes exactly those: not
// a download still open (this run's or another's), and nothing that merely looks like one.
TEST(Install, AbandonedDownloadsAreRemovedAndNothingElse) {
    const support::temp_folder folder;
    folder.write("rarezaru", old_program);
    const auto abandoned = folder.write(".rarezaru.update-a1B2c3", new_program);
    auto created = platform::download_file::create(folder.path(), "rarezaru");
    const auto open_download = std::get<platform::download_file>(created).path().filename().string();
    const std::set<std::string> kept_names{".rarezaru.update-toolong", "rarezaru.update-a1B2c3", ".other.update-a1B2c3",
                                           ".rarezaru.update-short"};
    for (const auto& name : kept_names) folder.write(name, "kept");
    const auto target = folder.write("target", "kept");
    std::filesystem::create_symlink(target, folder.path() / ".rarezaru.update-L1nk00");

    platform::remove_abandoned_downloads(folder.path(), "rarezaru");

    auto expected = kept_names;
    expected.insert({"rarezaru", open_download, "target", ".rarezaru.update-L1nk00"});
    EXPECT_EQ(names_in(folder.path()), expected);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
}


// A packaged install hands the verified package to the desktop's program for Debian packages, under
// the package's own name, as the one file left in the folder it was downloaded into. The program
// here is the test user's own: a script that writes down the file it was given.
TEST(HandInstallerOver, OpensThePackageUnderItsNameWithTheDesktopsProgram) {
    const support::temp_folder home;
    const auto record = home.path() / "handed";
    const auto script = home.write("installer.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + ".part'\nmv '" +
                                                       record.string() + ".part' '" + record.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms(0755));
    home.write("data/applications/test-package-installer.desktop",
               "[Desktop Entry]\nType=Application\nName=Test package installer\nNoDisplay=true\nExec=" + script.string() +
                   " %f\nMimeType=application/vnd.debian.binary-package;\n");
    home.write("config/mimeapps.list",
               "[Default Applications]\napplication/vnd.debian.binary-package=test-package-installer.desktop\n");
    const support::scoped_environment_variable data("XDG_DATA_HOME", (home.path() / "data").string());
    const support::scoped_environment_variable config("XDG_CONFIG_HOME", (home.path() / "config").string());

    const auto updates = home.path() / "updates";
    std::filesystem::create_directory(updates);
    std::ofstream(updates / "rarezaru_0.3.0.deb") << "the package handed over before";
    auto created = platform::download_file::create(updates, "rarezaru");
    auto& package = std::get<platform::download_file>(created);
    ASSERT_TRUE(package.append(new_program));
    const auto failed = platform::hand_installer_over(package, "rarezaru_0.3.1.deb");
    ASSERT_EQ(failed, std::nullopt) << failed->reason;

    for (int i = 0; i < 600 && !std::filesystem::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(record), (updates / "rarezaru_0.3.1.deb").string());
    EXPECT_EQ(names_in(updates), std::set<std::string>{"rarezaru_0.3.1.deb"});
    EXPECT_EQ(read_file(updates / "rarezaru_0.3.1.deb"), new_program);
}

}  // namespace
}  // namespace rarezaru::update
