/*
 * Runs the updater against test servers and temporary folders, from the check through download and
 * verification to the install, and looks at the files left behind. Most cases describe a published
 * release, which update_flow turns into a manifest server, an artifact server, an old program on
 * disk and an updater set up to use them. The check comes first, since the updater refuses to
 * download a version it has not offered and to install one it has not verified. A finished install
 * differs by system, so the shared tests ask updated() and untouched() for the outcome. Further
 * tests cover the built-in settings and, on Windows, the installer's own failures.
 */
#include "update/updater.hpp"

#include "artifact_server.hpp"
#include "test_files.hpp"
#include "test_signing.hpp"
#include "test_support.hpp"
#include "this_system.hpp"

#include "platform/platform.hpp"
#include "platform/process.hpp"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#endif

namespace rarezaru::update {
namespace {

using namespace std::chrono_literals;
namespace support = testing::support;
using testing::artifact_server;
using testing::delivery;
using testing::patterned_bytes;
using testing::names_in;
using testing::read_file;
using testing::release_comment;
using testing::route;
using testing::sign_artifact;
using testing::signing_key;
using ::testing::HasSubstr;

// Constants in one file are initialised from top to bottom, so this one must stay above the keys
// built from it.
const platform_identity this_system = testing::this_system();
// Manifests list the artifact under this key by default, and the refusal of a build for another
// platform names it.
const std::string this_key = this_system.keys().front();
// The same system and machine, packaged as another kind: never this build's to install.
const std::string other_kind_key = this_system.os + "-" + this_system.arch + (this_system.kind == "bin" ? "-deb" : "-bin");
// Stands for the installed program: tests compare the file on disk with these bytes to tell a
// program left alone from one replaced.
const std::string old_program = patterned_bytes(20'000, 3);
#ifdef _WIN32
// A Windows build is updated by its installer: a program the shell must be able to start.
const std::string new_program = testing::stand_in_installer();
#else
// The Linux install only puts the file in place, so bytes that are no program will do.
const std::string new_program = patterned_bytes(300'000, 4);
#endif

// Made on first use and then kept for the whole run, so the signatures in the manifests and the
// public key in the updater's settings belong to the same pair.
const signing_key& release_key() {
    static const signing_key key = signing_key::generate();
    return key;
}

// One release as the update server publishes it: the manifest on one server, the artifact on another.
struct published_release {
    std::string version = "0.3.1";
    std::string running_version = "0.3.0";  // the build that checks
    std::string platform_key = this_key;
    // Independent of the signature: serving other bytes leaves the default signature over
    // new_program in the manifest, which is how a tampered download is staged.
    std::string served_artifact = new_program;  // what the download gets
    delivery how = delivery::with_length;
    std::string signature;                       // base64; by default the release key's over new_program

    // Each setter changes one thing about a good release, so a case reads as its difference from
    // the defaults. The reference returned is to the object itself, often a temporary, so the
    // result has to be copied within the same expression, as the case tables and the update_flow
    // constructor do.
    published_release& with_version(std::string text) { version = std::move(text); return *this; }
    published_release& checked_by(std::string running) { running_version = std::move(running); return *this; }
    published_release& with_platform_key(std::string key) { platform_key = std::move(key); return *this; }
    published_release& serving(std::string bytes) { served_artifact = std::move(bytes); return *this; }
    published_release& delivered(delivery way) { how = way; return *this; }
    published_release& signed_with(std::string base64) { signature = std::move(base64); return *this; }
};

// The version and platform go only into the signed trusted comment. Passing others than the
// manifest offers gives a genuine signature by the release key that contradicts the offer.
std::string good_signature(const std::string& version = "0.3.1", const std::string& platform = this_key) {
    return sign_artifact(release_key(), new_program, release_comment(version, platform)).base64();
}

// A running 0.3.0 in a folder of its own, the folder installers are downloaded into, and an update
// server publishing `release`.
class update_flow {
public:
    // The default limit of 16 MiB leaves room for the usual artifact; tests of the limit pass
    // their own.
    explicit update_flow(published_release release, std::size_t artifact_size_limit = 16 << 20)
        : artifacts_({{"/download/rarezaru", route{release.served_artifact, release.how}}}),
          manifests_({{"/rarezaru/latest.json", route{manifest_text(release), delivery::with_length}}}),
          executable_(folder_.write("rarezaru", old_program)),
          updater_(settings(artifact_size_limit, release.running_version)) {}

#ifdef _WIN32
    // A started installer runs from its file until it ends: its folder goes once it has.
    ~update_flow() {
        // Tries for up to 10 seconds, 200 rounds of 50 ms. Windows refuses to delete the file of a
        // running program, so a failed removal is ignored and tried again in the next round. The
        // body of a destructor runs before the members go, so updates_ still exists here.
        for (int i = 0; i < 200 && !names_in(updates_.path()).empty(); ++i) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(updates_.path())) std::filesystem::remove(entry.path(), ignored);
            std::this_thread::sleep_for(50ms);
        }
    }
#endif
    // The hand-over callback in the settings holds this object's address, so a copy would count
    // its hand-overs in the original.
    update_flow(const update_flow&) = delete;
    update_flow& operator=(const update_flow&) = delete;

    updater& service() { return updater_; }
    [[nodiscard]] std::string installed() const { return read_file(executable_); }
    [[nodiscard]] std::set<std::string> folder_contents() const { return names_in(folder_.path()); }
    [[nodiscard]] std::set<std::string> downloaded() const { return names_in(updates_.path()); }
    [[nodiscard]] std::filesystem::path updates_folder() const { return updates_.path(); }
    [[nodiscard]] int handovers() const { return handovers_; }
    void release_held_download() { artifacts_.release(); }

    // Whether version 0.3.1 reached the system as this system's build takes it.
    [[nodiscard]] ::testing::AssertionResult updated() const {
        // A partial or backup file left beside the program fails the check on either system.
        if (folder_contents() != std::set<std::string>{"rarezaru"}) return ::testing::AssertionFailure() << "files beside the program";
#ifdef _WIN32
        // The installer started by its setup name with exactly "/PASSIVE", and the program told to
        // end; the installer replaces the program, not this program itself.
        const auto installer = updates_.path() / "Rarezaru-0.3.1-setup.exe";
        // Waiting comes before the folder is listed, because the installer runs on its own after
        // the install has returned. Its record arrives by a rename, so once it is there the
        // temporary .part file is gone and exactly two names remain.
        const auto record = testing::wait_for_record(installer);
        if (!record) return ::testing::AssertionFailure() << "no installer was started";
        if (*record != "/PASSIVE") return ::testing::AssertionFailure() << "the installer was started with \"" << *record << '"';
        if (handovers_ != 1) return ::testing::AssertionFailure() << handovers_ << " hand-overs";
        if (read_file(installer) != new_program) return ::testing::AssertionFailure() << "the installer is not the verified file";
        if (downloaded() != std::set<std::string>{"Rarezaru-0.3.1-setup.exe", "Rarezaru-0.3.1-setup.exe.arguments"}) {
            return ::testing::AssertionFailure() << "other files among the downloads";
        }
        if (installed() != old_program) return ::testing::AssertionFailure() << "the program was written over";
#else
        if (installed() != new_program) return ::testing::AssertionFailure() << "the program was not replaced";
        // The updates folder and the hand-over belong to installers; replacing the program in
        // place uses neither.
        if (!downloaded().empty() || handovers_ != 0) return ::testing::AssertionFailure() << "an installer was handed over";
#endif
        return ::testing::AssertionSuccess();
    }

    // Whether all is as before: the old program, nothing handed over or started, no file left.
    [[nodiscard]] ::testing::AssertionResult untouched() const {
        if (installed() != old_program) return ::testing::AssertionFailure() << "the program was changed";
        if (handovers_ != 0) return ::testing::AssertionFailure() << handovers_ << " hand-overs";
        if (folder_contents() != std::set<std::string>{"rarezaru"}) return ::testing::AssertionFailure() << "files beside the program";
        if (!downloaded().empty()) return ::testing::AssertionFailure() << "files among the downloads";
        return ::testing::AssertionSuccess();
    }

private:
    // An empty signature field stands for the default one, so signed_with("") publishes a good
    // signature, not an empty one. The default is signed for 0.3.1 whatever version the release
    // names: enough for a check, but a test that downloads another version has to pass a matching
    // signature as well.
    std::string manifest_text(const published_release& release) const {
        // The library reads a braced list as an object when each element is a pair that starts
        // with a string. The extra braces around the single platform entry make it such a list;
        // without them it would become an array of the key and its value.
        const nlohmann::json manifest = {
            {"version", release.version},
            {"notes", "Faster start"},
            {"pub_date", "2026-12-15T10:00:00Z"},
            {"platforms",
             {{release.platform_key,
               {{"url", artifacts_.url("/download/rarezaru")},
                {"signature", release.signature.empty() ? good_signature() : release.signature}}}}}};
        return manifest.dump();
    }

    updater_settings settings(std::size_t artifact_size_limit, const std::string& running_version) {
        updater_settings made;
        made.manifest_url = manifests_.url("/rarezaru/latest.json");
        made.public_key_base64 = release_key().public_key_setting();
        made.running_version = running_version;
        made.platform = this_system;
        made.executable = executable_;
        made.manifest_download = {10s, 1 << 20, artifact_server::root_pem(), 10s};
        made.artifact_download = {10s, artifact_size_limit, artifact_server::root_pem(), 10s};
        // Counts where the built-in settings would end the process, so that the test can go on
        // after an install and look at the result.
        made.end_after_handover = [this] { ++handovers_; };
        made.package_folder = updates_.path();
        return made;
    }

    // The order of these members matters. The manifest needs the artifact server's URL, and the
    // updater's settings need the manifest server's URL, the program's path and the updates
    // folder, so each is declared after what it uses. Destruction runs the other way: the updater
    // goes first, while its servers and folders still exist.
    support::temp_folder folder_;
    support::temp_folder updates_;
    // Atomic because the install may run on another thread than the one that reads the count, as
    // in the tests with a held download.
    std::atomic<int> handovers_{0};
    artifact_server artifacts_;
    artifact_server manifests_;
    std::filesystem::path executable_;
    updater updater_;
};

// Asking is also a step of the flow: the updater downloads only what a check has offered, so tests
// call this even when they need nothing from the offer. A failed check is recorded as a test
// failure, and the caller then gets the same empty result as when there is no update.
std::optional<update_offer> offer_of(update_flow& flow) {
    auto checked = flow.service().check();
    if (const auto* failed = std::get_if<update_failure>(&checked)) {
        ADD_FAILURE() << failed->reason;
        return std::nullopt;
    }
    return std::get<std::optional<update_offer>>(checked);
}

// Pre-releases go only to builds that are pre-releases themselves: 0.4.0-beta.1 is offered to
// 0.4.0-alpha.3 but not to 0.3.0. A release ranks above its own pre-releases, so 0.3.1-rc.1 is
// offered 0.3.1, while 0.3.0 is not offered 0.3.0-rc.2.
TEST(Updater, OffersOnlyAStrictlyNewerVersionForThisPlatform) {
    const struct {
        const char* name;
        published_release release;
        bool offered;
    } cases[] = {
        {"newer", {}, true},
        {"the running version", published_release{}.with_version("0.3.0"), false},
        {"older", published_release{}.with_version("0.2.9"), false},
        {"newer pre-release, to a stable build", published_release{}.with_version("0.4.0-beta.1"), false},
        {"newer pre-release, to a pre-release build",
         published_release{}.with_version("0.4.0-beta.1").checked_by("0.4.0-alpha.3"), true},
        {"newer release, to a pre-release build", published_release{}.checked_by("0.3.1-rc.1"), true},
        {"pre-release of the running version", published_release{}.with_version("0.3.0-rc.2"), false},
        {"newer, but only for another platform", published_release{}.with_platform_key(testing::other_system_key()), false},
    };
    for (const auto& c : cases) {
        update_flow flow(c.release);
        // A check that fails yields no offer either, but offer_of reports it, so a row that
        // expects no offer cannot pass because of a broken check.
        const auto offer = offer_of(flow);
        EXPECT_EQ(offer.has_value(), c.offered) << c.name;
        if (offer) {
            EXPECT_EQ(offer->version, c.release.version) << c.name;
            EXPECT_EQ(offer->current_version, c.release.running_version);
            EXPECT_EQ(offer->notes, "Faster start");
            EXPECT_EQ(offer->date, "2026-12-15T10:00:00Z");
        }
    }
}

TEST(Updater, ACheckThatCannotReadTheManifestFails) {
    // The manifest is valid JSON whose version is a number, which reaches the check of the field's
    // type. The second path below has no route on this server, so there the fetch itself fails.
    const artifact_server server({{"/rarezaru/latest.json", {"{\"version\": 1}", delivery::with_length}}});
    const support::temp_folder folder;
    for (const auto& [path, reason] : {std::pair{"/rarezaru/latest.json", "bad update manifest: \"version\" is not a string"},
                                       std::pair{"/elsewhere.json", "the update manifest could not be fetched"}}) {
        // The values follow the order in which update_flow fills the settings by name. The two
        // empty ones are the artifact download and the end after a hand-over, which a check does
        // not need; the program's path names a file that was never written.
        updater service({server.url(path), release_key().public_key_setting(), "0.3.0", this_system,
                         folder.path() / "rarezaru", {10s, 1 << 20, artifact_server::root_pem(), 10s}, {}, {},
                         folder.path()});
        auto checked = service.check();
        ASSERT_TRUE(std::holds_alternative<update_failure>(checked)) << path;
        EXPECT_THAT(std::get<update_failure>(checked).reason, HasSubstr(reason));
    }
}

TEST(Updater, InstallsAVerifiedUpdateAndReportsItsProgress) {
    // A chunked response does not state its length beforehand, so the start event must then carry
    // none, and the install must succeed all the same.
    for (const delivery how : {delivery::with_length, delivery::chunked}) {
        update_flow flow(published_release{}.delivered(how));
        ASSERT_TRUE(offer_of(flow));
        std::vector<download_event> events;
        const auto failed = flow.service().download_and_install(
            "0.3.1", [&events](const download_event& event) { events.push_back(event); });
        // The text after the assertion is evaluated only when it fails, and then there is a
        // failure to read the reason from.
        ASSERT_EQ(failed, std::nullopt) << failed->reason;
        EXPECT_TRUE(flow.updated());
        // The least a download reports is its start, some progress and its end. Stopping here on
        // fewer also keeps front() and back() below from reading an empty list.
        ASSERT_GE(events.size(), 3u);
        const auto expected_length = how == delivery::with_length ? std::optional<std::uint64_t>(new_program.size())
                                                                  : std::nullopt;
        EXPECT_EQ(std::get<download_started>(events.front()).content_length, expected_length);
        EXPECT_TRUE(std::holds_alternative<download_finished>(events.back()));
    }
}

TEST(Updater, ARefusedUpdateLeavesTheOldProgramByteForByte) {
    std::string tampered = new_program;
    // Flips one bit in the middle and keeps the size, so only the signature over the contents can
    // show the change.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x20);
    const signing_key stranger = signing_key::generate();
    // Served with a valid signature by the release key, so only the version in the signed trusted
    // comment, 0.2.0, tells this build from the 0.3.1 it is offered as.
    const std::string old_signed_build = patterned_bytes(250'000, 5);

    const struct {
        const char* name;
        published_release release;
        std::size_t size_limit;
        std::string reason;
    } cases[] = {
        {"tampered artifact", published_release{}.serving(tampered), 16 << 20,
         "the signature does not match the downloaded file"},
        {"signed by another key",
         published_release{}.signed_with(
             sign_artifact(stranger, new_program, release_comment("0.3.1", this_key)).base64()),
         16 << 20, "not with the trusted key"},
        {"an older signed build replayed as 0.3.1",
         published_release{}.serving(old_signed_build).signed_with(
             sign_artifact(release_key(), old_signed_build, release_comment("0.2.0", this_key)).base64()),
         16 << 20, "the signed build is version 0.2.0, but it was offered as 0.3.1"},
        {"another platform's build", published_release{}.signed_with(good_signature("0.3.1", testing::other_system_key())),
         16 << 20, "not for " + this_key},
        {"another kind's build of this platform", published_release{}.signed_with(good_signature("0.3.1", other_kind_key)),
         16 << 20, "the signed build is for " + other_kind_key + ", not for " + this_key},
        {"signature not base64", published_release{}.signed_with("%%%"), 16 << 20, "the signature is not base64"},
        {"download cut in the middle", published_release{}.delivered(delivery::cut_in_half), 16 << 20,
         "could not be downloaded"},
        {"download over the size limit", {}, new_program.size() / 2, "larger than the limit"},
    };
    for (const auto& c : cases) {
        update_flow flow(c.release, c.size_limit);
        // These releases are offered all the same, even the one whose signature is not base64: the
        // refusal has to come from download_and_install.
        ASSERT_TRUE(offer_of(flow)) << c.name;
        const auto failed = flow.service().download_and_install("0.3.1");
        ASSERT_TRUE(failed) << c.name;
        EXPECT_THAT(failed->reason, HasSubstr(c.reason)) << c.name;
        EXPECT_TRUE(flow.untouched()) << c.name;
        // Nothing refused is kept for a later install either.
        EXPECT_TRUE(flow.service().install("0.3.1")) << c.name;
        EXPECT_TRUE(flow.untouched()) << c.name;
    }
}

// The process's peak resident memory so far, in bytes (VmHWM; the peak working set on Windows).
#ifdef _WIN32
std::size_t peak_resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // The K32 name is exported by kernel32 itself, so the test need not link the psapi library.
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) ADD_FAILURE() << "no memory counters";
    return counters.PeakWorkingSetSize;
}
#else
std::size_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads like "VmHWM:   12345 kB". Dropping the six characters of the label leaves
        // the number, std::stoull skips the blanks before it and stops at the unit, and the
        // kernel's kB is 1024 bytes, so this example gives 12,641,280.
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}
#endif

// The download goes to a file as it arrives: an artifact without end fills the file up to the cap,
// never the memory, and the file goes with the failure.
TEST(Updater, AnEndlessArtifactTakesNoMemoryBeyondItsFileAndLeavesNothing) {
    // The cap has to stay well above the margin: an artifact collected in memory would raise the
    // peak by about 48 MiB, far beyond the 8 MiB allowed, while one streamed to its file stays
    // below that.
    constexpr std::size_t cap = 48 << 20;
    constexpr std::size_t memory_margin = 8 << 20;
    update_flow flow(published_release{}.delivered(delivery::endless), cap);
    ASSERT_TRUE(offer_of(flow));
    // Read after the flow is set up, so that the servers and the updater do not count. A peak
    // never falls, so the later reading cannot be the smaller one and the unsigned difference does
    // not wrap.
    const std::size_t peak_before = peak_resident_bytes();
    const auto failed = flow.service().download_and_install("0.3.1");
    const std::size_t peak_after = peak_resident_bytes();
    ASSERT_TRUE(failed);
    EXPECT_THAT(failed->reason, HasSubstr("larger than the limit"));
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed blocks in quarantine (up to 256 MiB), so the figure means
    // nothing there; the plain build measures it.
    EXPECT_LT(peak_after - peak_before, memory_margin);
#else
    static_cast<void>(peak_after - peak_before);
#endif
    EXPECT_TRUE(flow.untouched());
}

// Tries each step too early or for a version never offered, between the steps that succeed. A
// refusal must not disturb what is already there: asking for 9.9.9 loses neither the offer of
// 0.3.1 nor its verified download. A successful install uses the download up, so the same install
// is refused the second time.
TEST(Updater, EachStepActsOnlyOnWhatTheStepBeforeItProduced) {
    update_flow flow({});
    // ASSERT_TRUE needs a function that returns void, which this lambda is. When it fails it
    // leaves only the lambda, before the empty result is read, and the test goes on.
    const auto refused = [](const std::optional<update_failure>& failed, const char* reason) {
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->reason, reason);
    };
    refused(flow.service().download("0.3.1"), "no update to version 0.3.1 has been offered");
    ASSERT_TRUE(offer_of(flow));
    refused(flow.service().install("0.3.1"), "no verified download of version 0.3.1 is ready to install");
    refused(flow.service().download("9.9.9"), "no update to version 9.9.9 has been offered");
    ASSERT_EQ(flow.service().download("0.3.1"), std::nullopt);
    // Downloading alone installs nothing.
    EXPECT_EQ(flow.installed(), old_program);
    EXPECT_EQ(flow.handovers(), 0);
    refused(flow.service().install("9.9.9"), "no verified download of version 9.9.9 is ready to install");
    ASSERT_EQ(flow.service().install("0.3.1"), std::nullopt);
    EXPECT_TRUE(flow.updated());
    refused(flow.service().install("0.3.1"), "no verified download of version 0.3.1 is ready to install");
}

TEST(Updater, ASecondDownloadWhileOneRunsIsRefused) {
    update_flow flow(published_release{}.delivered(delivery::held_at_half));
    ASSERT_TRUE(offer_of(flow));
    std::promise<void> first_chunk;
    // A promise can be fulfilled only once and throws on a second try, while progress is reported
    // repeatedly, so the callback signals for the first chunk alone.
    bool signalled = false;
    std::thread first([&] {
        const auto failed = flow.service().download_and_install("0.3.1", [&](const download_event& event) {
            if (std::holds_alternative<download_progress>(event) && !signalled) {
                signalled = true;
                first_chunk.set_value();
            }
        });
        EXPECT_EQ(failed, std::nullopt) << failed->reason;
    });
    // From here on the first download is known to be under way and held by the server; without the
    // wait, the calls below could come before it and be accepted.
    first_chunk.get_future().wait();
    // These calls run on this thread while the server still holds the first download, so they have
    // to return a refusal at once. If they waited for their turn, the release below would never be
    // reached.
    for (const auto& second : {flow.service().download("0.3.1"), flow.service().download_and_install("0.3.1"),
                               flow.service().install("0.3.1")}) {
        ASSERT_TRUE(second);
        EXPECT_EQ(second->reason, "an update is already being downloaded or installed");
    }
    // The release has to come before the join, since the first download cannot end while the
    // server holds the other half.
    flow.release_held_download();
    first.join();
    EXPECT_TRUE(flow.updated());
}

// Closing the app cancels a download the server holds: it ends without the server's release, its
// file removed and the old program untouched.
TEST(Updater, ACancelledDownloadEndsAtOnceAndLeavesNothing) {
    update_flow flow(published_release{}.delivered(delivery::held_at_half));
    ASSERT_TRUE(offer_of(flow));
    std::promise<void> first_chunk;
    bool signalled = false;
    // The launch policy matters: a deferred call would start only at get(), and the wait below
    // would never end. The future also brings the result back to this thread.
    auto download = std::async(std::launch::async, [&] {
        return flow.service().download_and_install("0.3.1", [&](const download_event& event) {
            if (std::holds_alternative<download_progress>(event) && !signalled) {
                signalled = true;
                first_chunk.set_value();
            }
        });
    });
    first_chunk.get_future().wait();
    flow.service().cancel();
    const auto failed = download.get();  // the server is never released
    ASSERT_TRUE(failed);
    EXPECT_THAT(failed->reason, HasSubstr("cancelled"));
    EXPECT_TRUE(flow.untouched());
}


// The built-in settings download installers into the user's updates folder, and end the program
// with status 0 once one is handed over: this test program starts itself again to run that end,
// which never returns.
const char* end_after_handover_variable = "RAREZARU_TEST_END_AFTER_HANDOVER";

TEST(BuiltInSettings, DownloadInstallersIntoTheUsersUpdatesFolder) {
    const auto folders = platform::user_app_folders();
    ASSERT_TRUE(folders);
    EXPECT_EQ(platform::package_folder(), folders->cache / "updates");
    EXPECT_EQ(built_in_settings("rarezaru").package_folder, platform::package_folder());
}

// Runs this test program again with only `test_name`, and tells whether it ended with status 0.
bool ends_with_status_zero(const std::string& test_name) {
    const std::string filter = "--gtest_filter=" + test_name;
#ifdef _WIN32
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
    // keep a path with blanks together as the program's name. The filter is widened character by
    // character, which is right only for ASCII test names.
    std::wstring line = L"\"" + platform::executable_path().value().native() + L"\" " + std::wstring(filter.begin(), filter.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The null environment gives the child a copy of this process's own, and that is how the
    // variable set by the caller reaches it.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        ADD_FAILURE() << "cannot start the test program again";
        return false;
    }
    ::WaitForSingleObject(started.hProcess, INFINITE);
    // Starts as a failure, so a status that cannot be read does not pass for zero.
    DWORD status = 1;
    ::GetExitCodeProcess(started.hProcess, &status);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return status == 0;
#else
    // A u8string holds char8_t, which does not convert to std::string, so the characters are
    // copied one by one.
    const std::u8string self = platform::executable_path().value().u8string();
    const auto ran = platform::run_to_end({std::string(self.begin(), self.end()), filter});
    // The result is either an error text, when the program could not be run, or a finished
    // program. The first is reported here, and the return below tests for the second before
    // reading it, as std::get throws on the wrong one.
    if (const auto* failed = std::get_if<std::string>(&ran)) ADD_FAILURE() << *failed;
    return std::holds_alternative<platform::finished_program>(ran) && std::get<platform::finished_program>(ran).succeeded;
#endif
}

TEST(BuiltInSettings, EndTheProgramWithStatusZeroAfterAHandOver) {
    // The test runs in two processes. The parent finds no variable, sets it further down and
    // starts this same test again; the child finds it and takes this branch. Without the branch
    // each child would start another.
    if (const auto marker = platform::environment_variable(end_after_handover_variable)) {
        // The child: says it got here, then ends as the program does after a hand-over.
        std::ofstream(*marker, std::ios::binary) << "ending";
        // The temporary stream above closes at the end of its own statement, so the marker is
        // written before this call ends the process.
        built_in_settings("rarezaru").end_after_handover();
        // Reached only if the call returns. The failure gives the child a status other than zero,
        // which the parent sees.
        FAIL() << "the program went on after its end";
    }
    const support::temp_folder folder;
    const auto marker = folder.path() / "ending";
    const std::u8string marker_text = marker.u8string();
    const support::scoped_environment_variable as_child(end_after_handover_variable,
                                                        std::string(marker_text.begin(), marker_text.end()));
    // This has to stay the test's own full name: with a filter that matches nothing, the child
    // runs no test and writes no marker.
    EXPECT_TRUE(ends_with_status_zero("BuiltInSettings.EndTheProgramWithStatusZeroAfterAHandOver"));
    // It ended through the end after a hand-over, not by running no test.
    EXPECT_EQ(read_file(marker), "ending");
}

#ifdef _WIN32
// An installer the system cannot start (here a signed file that is no program at all) fails the
// install with the system's own text; the program is not told to end, and the verified file waits
// under its setup name until the next update clears the folder.
TEST(InstallerUpdate, AnInstallerThatCannotStartFailsWithTheSystemsText) {
    // Signed by the release key for the right version and platform, so it passes verification and
    // the failure can come only from starting it.
    const std::string not_a_program = patterned_bytes(50'000, 6);
    update_flow flow(published_release{}.serving(not_a_program).signed_with(
        sign_artifact(release_key(), not_a_program, release_comment("0.3.1", this_key)).base64()));
    ASSERT_TRUE(offer_of(flow));
    const auto failed = flow.service().download_and_install("0.3.1");
    ASSERT_TRUE(failed);
    const std::u8string installer = (flow.updates_folder() / "Rarezaru-0.3.1-setup.exe").u8string();
    const std::string prefix = "the update could not be installed: cannot open " + std::string(installer.begin(), installer.end()) + ": ";
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the reason begins with the prefix.
    EXPECT_EQ(failed->reason.rfind(prefix, 0), 0u) << failed->reason;
    // The system's wording depends on its version and language, so the test asks only that some
    // text follows the prefix.
    EXPECT_GT(failed->reason.size(), prefix.size()) << failed->reason;
    EXPECT_EQ(failed->reason.find("system error"), std::string::npos) << failed->reason;
    EXPECT_EQ(flow.handovers(), 0);
    EXPECT_EQ(flow.downloaded(), std::set<std::string>{"Rarezaru-0.3.1-setup.exe"});
    EXPECT_EQ(flow.installed(), old_program);
}

// A run ended mid-download leaves its partial file in the updates folder; the next run removes it,
// and a download removes it before it starts.
TEST(InstallerUpdate, PartialDownloadsLeftInTheUpdatesFolderAreRemoved) {
    update_flow flow({});
    const auto leave = [&flow] { std::ofstream(flow.updates_folder() / ".rarezaru.update-a1b2c3", std::ios::binary) << "partial"; };
    leave();
    // Works without a check or an offer, as a program would call it when it starts.
    flow.service().remove_leftovers();
    EXPECT_TRUE(flow.downloaded().empty());
    leave();
    ASSERT_TRUE(offer_of(flow));
    ASSERT_EQ(flow.service().download_and_install("0.3.1"), std::nullopt);
    // Covers the second partial file too: updated() accepts only the installer and its record in
    // the updates folder.
    EXPECT_TRUE(flow.updated());
}
#endif

}  // namespace
}  // namespace rarezaru::update
