/*
 * Runs download() against loopback HTTPS servers and checks two things: what it returns, a body or
 * a download_failure, and the events it reports on the way. Tests that watch the events pass in
 * the listener of a recorded_events, then question the recorded sequence once the call has
 * returned. Servers hand out their own URLs, so a server has to be running before the address of a
 * case can be built. The progress and cut-body tests start a server for each case, while the
 * refusal test shares its servers between cases.
 */
#include "update/download.hpp"

#include "artifact_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace rarezaru::update {
namespace {

using namespace std::chrono_literals;
using testing::artifact_server;
using testing::delivery;
using testing::patterned_bytes;
namespace support = testing::support;
using ::testing::HasSubstr;

// At 100,000 bytes the body needs 25 chunks of 4 KiB, fits the default limit of 1 << 20 bytes and
// is twice the 50,000 limit used below, so one body serves both the passing and the refused cases.
const std::string body = patterned_bytes(100'000, 1);

// The root given here is the one the artifact servers' certificates chain to. A case about trust
// or time has to replace the settings, not only the URL.
download_settings test_settings(std::size_t size_limit = 1 << 20) {
    return {10s, size_limit, artifact_server::root_pem(), 10s};
}

// Every event of one download, and the checks that hold for any sequence.
struct recorded_events {
    std::vector<download_event> events;

    // The returned function keeps a pointer to this object. The recorder must therefore outlive
    // the download and stay where it is; a copy of it would not receive later events.
    download_listener listener() {
        return [this](const download_event& event) { events.push_back(event); };
    }
    // Adds up the chunk lengths only; get_if gives null for the other event kinds, so they count
    // as zero.
    [[nodiscard]] std::size_t progress_total() const {
        std::size_t total = 0;
        for (const auto& event : events) {
            if (const auto* progress = std::get_if<download_progress>(&event)) total += progress->chunk_length;
        }
        return total;
    }
    // The check for an empty list comes first because back() needs at least one element. A
    // download that reported nothing counts as not finished.
    [[nodiscard]] bool finished() const {
        return !events.empty() && std::holds_alternative<download_finished>(events.back());
    }
    // One "Started" first, then only "Progress" until an optional final "Finished".
    [[nodiscard]] bool well_ordered() const {
        // This also makes the loop below safe to start at 1. A lone "Started" skips the loop and
        // counts as well ordered.
        if (events.empty() || !std::holds_alternative<download_started>(events.front())) return false;
        for (std::size_t i = 1; i < events.size(); ++i) {
            const bool last = i + 1 == events.size();
            if (std::holds_alternative<download_started>(events[i])) return false;
            // "Finished" may stand only at the last index. With Started, Progress, Finished, i is
            // 2 and i + 1 equals the size of 3, so it passes; one more event after it would fail.
            if (std::holds_alternative<download_finished>(events[i]) && !last) return false;
        }
        return true;
    }
    // Needs a recording whose first event is "Started": front() requires a non-empty list, and
    // std::get throws on another event kind.
    [[nodiscard]] std::optional<std::uint64_t> content_length() const {
        return std::get<download_started>(events.front()).content_length;
    }
};

struct progress_case {
    const char* name;
    delivery how;
    std::string content;
    // nullopt means that no length was announced, which differs from 0, the announced length of
    // the empty body.
    std::optional<std::uint64_t> announced_length;
};

TEST(Download, ReportsProgressWithAndWithoutAContentLength) {
    const progress_case cases[] = {
        {"with a length", delivery::with_length, body, body.size()},
        {"chunked, no length", delivery::chunked, body, std::nullopt},
        {"empty body with a length", delivery::with_length, "", 0},
    };
    for (const auto& c : cases) {
        const artifact_server server({{"/app", {c.content, c.how}}});
        recorded_events recorded;
        auto result = download(server.url("/app"), test_settings(), recorded.listener());
        // The message after << is evaluated only when the assertion fails, that is, when the
        // result does hold a download_failure. The same pattern is used throughout these tests.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name << ": " << std::get<download_failure>(result).reason;
        EXPECT_EQ(std::get<std::string>(result), c.content) << c.name;
        EXPECT_TRUE(recorded.well_ordered()) << c.name;
        EXPECT_TRUE(recorded.finished()) << c.name;
        EXPECT_EQ(recorded.content_length(), c.announced_length) << c.name;
        // Holds for the empty body too, where the sum is 0 whether or not a progress event was
        // sent.
        EXPECT_EQ(recorded.progress_total(), c.content.size()) << c.name;
    }
}

TEST(Download, FollowsHttpsRedirects) {
    // The target has to exist first, since its URL, with the port it was given, is the body of the
    // redirect route. Both servers chain to the same root, so one set of settings covers both
    // hops.
    const artifact_server target({{"/app", {body, delivery::with_length}}});
    const artifact_server first({{"/latest", {target.url("/app"), delivery::redirect}}});
    const auto result = download(first.url("/latest"), test_settings());
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<download_failure>(result).reason;
    EXPECT_EQ(std::get<std::string>(result), body);
}

// A failed download reports no "Finished", so the page never mistakes it for a complete one.
TEST(Download, ACutOrOversizedBodyFailsWithoutFinishing) {
    const struct {
        const char* name;
        delivery how;
        std::size_t size_limit;
        // Matched as a substring, so the rest of the message may vary.
        const char* reason;
    } cases[] = {
        {"cut in the middle", delivery::cut_in_half, 1 << 20, "transfer closed with"},
        {"over the limit, length announced", delivery::with_length, 50'000, "larger than the limit of 50000 bytes"},
        {"over the limit, chunked", delivery::chunked, 50'000, "larger than the limit of 50000 bytes"},
    };
    for (const auto& c : cases) {
        const artifact_server server({{"/app", {body, c.how}}});
        recorded_events recorded;
        const auto result = download(server.url("/app"), test_settings(c.size_limit), recorded.listener());
        ASSERT_TRUE(std::holds_alternative<download_failure>(result)) << c.name;
        EXPECT_THAT(std::get<download_failure>(result).reason, HasSubstr(c.reason)) << c.name;
        EXPECT_FALSE(recorded.finished()) << c.name;
        // The listener is never told of more bytes than the limit allows, even when a chunked body
        // gives no length to refuse in advance.
        EXPECT_LE(recorded.progress_total(), c.size_limit) << c.name;
    }
}

TEST(Download, FailsOnAnythingButATrustedHttpsSuccess) {
    const artifact_server server({{"/app", {body, delivery::with_length}}, {"/gone", {"", delivery::not_found}}});
    // This server and the next answer any request with a normal page, so only their certificates
    // can make the download fail.
    const support::https_test_server untrusted(support::other_chain().server,
                                               [](const httplib::Request&, httplib::Response& response) {
                                                   response.set_content("body", "text/plain");
                                               });
    // The game chain's server certificate names no host, so a client checking the name refuses it
    // even though its root is trusted here.
    const support::https_test_server unnamed(support::game_chain().server,
                                             [](const httplib::Request&, httplib::Response& response) {
                                                 response.set_content("body", "text/plain");
                                             });
    const support::silent_listener silent;
    const std::string silent_url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/app";
    const struct {
        const char* name;
        std::string url;
        download_settings settings;
        // A substring again; "imed out" leaves off its first letter so that it matches both "Timed
        // out" and "timed out".
        const char* reason;
    } cases[] = {
        {"status 404", server.url("/gone"), test_settings(), "404"},
        {"untrusted root", untrusted.origin() + "/app", test_settings(), "certificate"},
        {"certificate not naming the host", unnamed.origin() + "/app",
         {10s, 1 << 20, support::game_chain().root.certificate_pem(), 10s}, "127.0.0.1"},
        {"plain http", "http://127.0.0.1:" + std::to_string(support::closed_port()) + "/app", test_settings(), "http"},
        {"over the time limit", silent_url, {300ms, 1 << 20, artifact_server::root_pem(), 10s}, "imed out"},
    };
    for (const auto& c : cases) {
        recorded_events recorded;
        const auto result = download(c.url, c.settings, recorded.listener());
        ASSERT_TRUE(std::holds_alternative<download_failure>(result)) << c.name;
        EXPECT_THAT(std::get<download_failure>(result).reason, HasSubstr(c.reason)) << c.name;
        // Stricter than the test above: these failures must come before "Started", so a listener
        // hears nothing of a 404 page or a refused connection.
        EXPECT_TRUE(recorded.events.empty()) << c.name;
    }
}

}  // namespace
}  // namespace rarezaru::update
