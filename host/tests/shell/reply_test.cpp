/*
 * Checks how a reply turns a value or an error into one delivery on its channel. Successful values
 * arrive as JSON text and errors as plain text. Copies of a reply share one answer: the first
 * answer wins, and if none is given, the end of the last copy delivers a rejection.
 */
#include "shell/reply.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using rarezaru::shell::reply;
using rarezaru::test::recorded_reply;
using answers = std::vector<std::pair<bool, std::string>>;

TEST(reply, carries_any_json_value_exactly_as_text) {
    for (const auto& value : {nlohmann::json(nullptr), nlohmann::json("Ready"), nlohmann::json(0), nlohmann::json(-1.5),
                              nlohmann::json(false), nlohmann::json::array(), nlohmann::json{{"a", {1, "x", nullptr}}}}) {
        recorded_reply call;
        call.answer.resolve(value);
        const auto got = call.answers();
        ASSERT_EQ(got.size(), 1U);
        EXPECT_TRUE(got[0].first);
        // Compares parsed values, so the test does not depend on how the text is spaced.
        EXPECT_EQ(nlohmann::json::parse(got[0].second), value) << got[0].second;
    }
}

TEST(reply, keeps_object_members_in_their_order) {
    recorded_reply call;
    // Plain nlohmann::json sorts its keys and would put a before b; the ordered type keeps b
    // first, and the reply must not lose that.
    call.answer.resolve(nlohmann::ordered_json::parse(R"({"b":1,"a":{"z":0,"y":1}})"));
    EXPECT_EQ(call.answers(), (answers{{true, R"({"b":1,"a":{"z":0,"y":1}})"}}));
}

TEST(reply, with_invalid_utf8_in_a_value_still_resolves) {
    recorded_reply call;
    // The byte 0xFF never occurs in UTF-8, and nlohmann's `dump` throws on it by default. The
    // expected text has U+FFFD in its place, which is EF BF BD in UTF-8.
    call.answer.resolve(nlohmann::json{{"name", std::string("bad \xff byte")}});
    const auto got = call.answers();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_TRUE(got[0].first);
    EXPECT_EQ(nlohmann::json::parse(got[0].second)["name"], "bad \xEF\xBF\xBD byte");
}

TEST(reply, is_answered_once_whatever_comes_after) {
    recorded_reply call;
    const reply copy = call.answer;
    call.answer.reject("lcu 404 Not Found");
    // The copy shares the answered state, so this value is ignored although the copy itself was
    // never used before.
    copy.resolve(42);
    call.answer.reject("again");
    EXPECT_TRUE(copy.answered());
    EXPECT_EQ(call.answers(), (answers{{false, "lcu 404 Not Found"}}));
}

TEST(reply, dropped_unanswered_rejects_once_the_last_copy_is_gone) {
    // Made by hand because a recorded_reply keeps a copy of its own, which would stop the last one
    // from going away.
    auto record = std::make_shared<rarezaru::test::delivered>();
    std::optional<reply> kept;
    {
        const reply dropped{std::make_unique<rarezaru::test::recording_channel>(record)};
        // Outlives the inner scope, so the end of `dropped` must not yet deliver anything.
        kept = dropped;
    }
    EXPECT_TRUE(record->all().empty());
    kept.reset();
    EXPECT_EQ(record->all(), (answers{{false, std::string(reply::dropped_text)}}));
}

TEST(reply, can_be_answered_and_dropped_on_another_thread) {
    recorded_reply call;
    // The closure holds its own copy, which is used and destroyed on the worker while
    // `call.answer` lives on here.
    std::thread worker{[answer = call.answer] { answer.resolve("done"); }};
    worker.join();
    EXPECT_EQ(call.answers(), (answers{{true, "\"done\""}}));
}

}  // namespace
