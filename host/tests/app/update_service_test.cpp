/*
 * Drives the update service end to end: JSON requests enter through a shell bridge, the queued
 * work is run on demand, and a real updater fetches from two local servers, one for the manifest
 * and one for the signed program. A fixture holds the servers, the temporary folders and the
 * service, and each test builds a new one. The updater keeps its offer and its verified download
 * between calls, so a test has to call check first, then download, then install. Success is judged
 * by the answers, the recorded channel events and what happened to the executable on disk.
 */
#include "services.hpp"

#include "artifact_server.hpp"
#include "commands/json_text.hpp"
#include "shell/bridge.hpp"
#include "test_doubles.hpp"
#include "test_files.hpp"
#include "test_signing.hpp"
#include "test_support.hpp"
#include "this_system.hpp"
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace rarezaru {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using update::testing::artifact_server;
using update::testing::delivery;
using update::testing::patterned_bytes;

// Must stay above the next constant: within one source file, globals are initialized in the order
// they are defined.
const update::platform_identity this_system = update::testing::this_system();
const std::string this_key = this_system.keys().front();
#ifdef _WIN32
// A Windows build is updated by its installer: a program the shell must be able to start.
const std::string new_program = update::testing::stand_in_installer();
#else
// The same bytes are signed, served and finally compared with the executable; nothing runs them,
// so they need not be a real program.
const std::string new_program = patterned_bytes(50'000, 11);
#endif

// A running 0.3.0 and an update server offering a signed 0.3.1, reached through the shell service.
struct service_fixture {
    // Declaration order matters from here: building the manifests server calls manifest(), which
    // signs with this key and asks the artifacts server for its URL, so both must already exist.
    update::testing::signing_key key = update::testing::signing_key::generate();
    artifact_server artifacts;
    artifact_server manifests;
    update::testing::support::temp_folder folder;
    update::testing::support::temp_folder updates;  // where an installer is downloaded into
    std::filesystem::path executable = folder.write("rarezaru", "old program");
    // Counts the calls of end_after_handover; updated() expects exactly one on Windows.
    std::atomic<int> handovers{0};
    std::unique_ptr<shell::service> service;
    test::manual_runtime host;

    explicit service_fixture(delivery how)
        : artifacts({{"/rarezaru-0.3.1", {new_program, how}}}),
          manifests({{"/rarezaru/latest.json", {manifest(), delivery::with_length}}}) {
        // Filled by position, so the values must follow the order of the members in
        // updater_settings. The public key is the partner of the one manifest() signs with.
        update::updater_settings settings{manifests.url("/rarezaru/latest.json"),
                                          key.public_key_setting(),
                                          "0.3.0",
                                          this_system,
                                          executable,
                                          {10s, 1 << 20, artifact_server::root_pem(), 10s},
                                          {10s, 16 << 20, artifact_server::root_pem(), 10s},
                                          [this] { ++handovers; },
                                          updates.path()};
        service = host::make_update_service(std::make_shared<update::updater>(std::move(settings)));
    }

    std::string manifest() const {
        // The signature covers the exact bytes the artifacts server delivers, and its comment
        // names the same version and platform key as the manifest entry below.
        const auto signature = update::testing::sign_artifact(
            key, new_program, update::testing::release_comment("0.3.1", this_key));
        return json{{"version", "0.3.1"},
                    {"notes", "Faster start"},
                    {"pub_date", "2026-12-15"},
                    {"platforms",
                     {{this_key, {{"url", artifacts.url("/rarezaru-0.3.1")}, {"signature", signature.base64()}}}}}}
            .dump();
    }

    // Calls one operation through the bridge and runs its task; the page's one answer.
    std::pair<bool, std::string> call(const std::string& operation, json args = json::object()) {
        test::recorded_reply reply;
        // The bridge is new for each call, but the service behind it is the fixture's own, which
        // is how an offer survives from one call to the next.
        shell::bridge bridge{{service.get()}, host, commands::unordered_json_value_of};
        bridge.handle(json{{"scope", "update"}, {"name", operation}, {"args", std::move(args)}}.dump(), reply.answer);
        host.run_tasks();
        const auto answers = reply.answers();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the next line therefore has to handle an empty list itself before
        // calling front().
        EXPECT_EQ(answers.size(), 1u) << operation;
        return answers.empty() ? std::pair{false, std::string()} : answers.front();
    }

    [[nodiscard]] std::string installed() const { return update::testing::read_file(executable); }

    // Whether 0.3.1 reached the system as this system's build takes it: the new program in place, or
    // the installer started with "/PASSIVE" and the program told to end.
    [[nodiscard]] bool updated() const {
#ifdef _WIN32
        return update::testing::wait_for_record(updates.path() / "Rarezaru-0.3.1-setup.exe") == "/PASSIVE" && handovers == 1 &&
               installed() == "old program";
#else
        return installed() == new_program;
#endif
    }
};

TEST(UpdateService, OffersDownloadsWithProgressOnThePagesChannelAndInstalls) {
    // Each round needs its own fixture, since the first one has already replaced the program and
    // filled the event list.
    for (const delivery how : {delivery::with_length, delivery::chunked}) {
        service_fixture fixture(how);
        const auto [checked, offer] = fixture.call("check");
        ASSERT_TRUE(checked) << offer;
        EXPECT_EQ(offer, R"({"version":"0.3.1","currentVersion":"0.3.0","notes":"Faster start","date":"2026-12-15"})");

        const auto [ok, answer] = fixture.call("download_and_install", {{"version", "0.3.1"}, {"channel", 7}});
        ASSERT_TRUE(ok) << answer;
        EXPECT_EQ(answer, "null");
        EXPECT_TRUE(fixture.updated());

        const auto& events = fixture.host.events;
        // At least Started, one Progress and Finished; fatal, so that front() and back() below
        // never touch an empty list.
        ASSERT_GE(events.size(), 3u);
        std::size_t received = 0;
        for (const auto& [channel, payload] : events) {
            EXPECT_EQ(channel, 7u);
            if (payload["event"] == "Progress") received += payload["data"]["chunkLength"].get<std::size_t>();
        }
        // A chunked response declares no total, so Started then carries an empty data object
        // instead of a contentLength.
        const json expected_start = how == delivery::with_length
                                        ? json{{"event", "Started"}, {"data", {{"contentLength", new_program.size()}}}}
                                        : json{{"event", "Started"}, {"data", json::object()}};
        EXPECT_EQ(events.front().second, expected_start);
        EXPECT_EQ(events.back().second, (json{{"event", "Finished"}}));
        // The number of Progress events is not fixed, only their sum: 50,000 bytes for the
        // patterned program.
        EXPECT_EQ(received, new_program.size());
    }
}

TEST(UpdateService, DownloadThenInstallAsTwoCalls) {
    service_fixture fixture(delivery::with_length);
    ASSERT_TRUE(fixture.call("check").first);
    EXPECT_EQ(fixture.call("download", {{"version", "0.3.1"}, {"channel", 3}}), (std::pair{true, std::string("null")}));
    // Downloading alone must neither touch the executable nor signal the handover.
    EXPECT_EQ(fixture.installed(), "old program");
    EXPECT_EQ(fixture.handovers, 0);
    EXPECT_EQ(fixture.call("install", {{"version", "0.3.1"}}), (std::pair{true, std::string("null")}));
    EXPECT_TRUE(fixture.updated());
}

TEST(UpdateService, RefusesBadCallsBeforeAnyWork) {
    service_fixture fixture(delivery::with_length);
    const struct {
        const char* operation;
        json args;
        const char* failure;
    } cases[] = {
        {"download_and_install", json::object(), "invalid args `version` for update.download_and_install: expected a string"},
        {"install", {{"version", 3}}, "invalid args `version` for update.install: expected a string"},
        {"download", {{"version", "0.3.1"}, {"channel", "7"}},
         "invalid args `channel` for update.download: expected a whole number"},
        {"download", {{"version", "0.3.1"}, {"channel", -1}},
         "invalid args `channel` for update.download: expected a whole number"},
        {"relaunch", json::object(), "update.relaunch not allowed"},
        {"download", {{"version", "0.3.1"}}, "no update to version 0.3.1 has been offered"},
    };
    // One fixture serves all the cases because none may change anything. The last case has valid
    // arguments, channel being optional, and fails only because check was never called.
    for (const auto& c : cases) {
        EXPECT_EQ(fixture.call(c.operation, c.args), (std::pair{false, std::string(c.failure)})) << c.operation;
    }
    EXPECT_TRUE(fixture.host.events.empty());
    EXPECT_EQ(fixture.installed(), "old program");
}

TEST(UpdateService, ABusyHostRejectsTheCall) {
    service_fixture fixture(delivery::with_length);
    // No task can be queued now, yet the page must still get its one answer, which call() checks.
    fixture.host.refuse_tasks = true;
    EXPECT_EQ(fixture.call("check"), (std::pair{false, std::string("the host is too busy to take the call")}));
}

}  // namespace
}  // namespace rarezaru
