/*
 * Feeds raw request texts to a bridge and checks the answers that come back together with what
 * reached the command handlers and the window. Most tests go through the fixture's `call`, which
 * builds a new bridge for each text and returns every delivery, so comparing with a one-element
 * list also proves that the call was answered exactly once. Recorded handler calls and window
 * operations stay in the fixture and add up over the calls of one test. The size and depth test
 * builds its own bridge instead, because it has to watch the reader.
 */
#include "commands/json_text.hpp"
#include "shell/bridge.hpp"
#include "shell/arguments.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rarezaru::shell::bridge;
using rarezaru::shell::service_call;
using rarezaru::test::answers;
using rarezaru::test::bridge_fixture;
using rarezaru::test::recorded_reply;
using rarezaru::test::recording_window;

// A command service whose lcu_get answers with the path, read the way the real one reads it.
rarezaru::shell::service path_reader() {
    // Has a handler for this one operation only. The argument is read with a throwing lookup, so a
    // request needs a string `path`.
    return {rarezaru::config::bridge_scope::command,
            {{rarezaru::contract::command::lcu_get, [](const service_call& call, rarezaru::shell::runtime&) {
                  // The value is delivered as JSON text, so the path /x is expected as "/x" with
                  // its quotes.
                  call.answer.resolve(call.args.at("path").get<std::string>());
              }}}};
}

TEST_F(bridge_fixture, rejects_malformed_calls) {
    // Covers text that is no JSON, JSON that is no object, a missing scope or name, a scope in the
    // wrong case and a name that is no string. Arguments may be left out, as a later test shows,
    // but when present they must be an object: both [] and null are refused.
    for (const char* text : {"", "not json", "[]", "\"lcu_get\"", R"({"name":"lcu_get"})", R"({"scope":"command"})",
                             R"({"scope":"Command","name":"lcu_get"})", R"({"scope":"command","name":7})",
                             R"({"scope":"command","name":"lcu_get","args":[]})", R"({"scope":"command","name":"lcu_get","args":null})"}) {
        EXPECT_EQ(call(text), (answers{{false, "invalid bridge call"}})) << text;
    }
    // Checked after the loop because the list gathers the calls of all the texts.
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(bridge_fixture, rejects_command_names_it_does_not_grant_before_the_handler_sees_them) {
    // Names are compared exactly: case counts and trailing white space is not trimmed. The error
    // repeats the name as it was sent, so "lcu_get " appears there with its space.
    for (const char* name : {"LCU_GET", "lcu_get ", "Read_meta", "open_file", ""}) {
        EXPECT_EQ(call(request("command", name, {{"path", "/x"}})), (answers{{false, "command " + std::string(name) + " not found"}}));
    }
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(bridge_fixture, passes_granted_commands_to_the_handler_with_their_arguments) {
    EXPECT_EQ(call(request("command", "lcu_get", {{"path", "/lol-gameflow/v1/gameflow-phase"}})), (answers{{true, "\"handled\""}}));
    // A call without arguments reaches the handler with an empty object.
    EXPECT_EQ(call(R"({"scope":"command","name":"read_meta"})"), (answers{{true, "\"handled\""}}));
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(handler_calls.size(), 2U);
    EXPECT_EQ(handler_calls[0].first, "lcu_get");
    EXPECT_EQ(handler_calls[0].second, (nlohmann::json{{"path", "/lol-gameflow/v1/gameflow-phase"}}));
    EXPECT_EQ(handler_calls[1].second, nlohmann::json::object());
}

// A request is the command call `{"scope":"command","name":"lcu_get","args":{"path":"/x","extra":<extra>}}`
// made exactly `length` bytes long with trailing white space.
std::string request_of_length(const std::string& extra, std::size_t length) {
    // `extra` goes in unquoted and must be JSON text itself. White space after a JSON value is
    // legal, so the padding changes the size and not the meaning; a `length` below the natural
    // size, such as 0, adds nothing.
    std::string text = R"({"scope":"command","name":"lcu_get","args":{"path":"/x","extra":)" + extra + "}}";
    if (text.size() < length) text.append(length - text.size(), ' ');
    return text;
}

TEST(bridge, refuses_requests_over_the_size_cap_unread_and_too_deep_then_answers_the_next_call) {
    using rarezaru::shell::max_request_bytes;
    struct case_ {
        const char* what;
        std::string text;
        bool read;  // whether the reader sees the text at all
        answers expected;
    };
    // The brackets are balanced, so the text is well-formed JSON and only its depth gives a reason
    // to refuse it. It has to stay under the size cap, because its case expects the reader to see
    // it.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    const std::vector<case_> cases{
        {"at the cap", request_of_length("1", max_request_bytes), true, {{true, "\"/x\""}}},
        {"one byte over the cap", request_of_length("1", max_request_bytes + 1), false, {{false, "invalid bridge call"}}},
        {"nested too deep", request_of_length(deep, 0), true, {{false, "invalid bridge call"}}},
    };
    for (const auto& tested : cases) {
        // The doubles and the bridge are built anew for each case, so the list of read lengths
        // starts empty.
        rarezaru::test::manual_runtime host;
        recording_window window;
        auto commands = path_reader();
        const auto window_service = rarezaru::shell::make_window_service(window);
        std::vector<std::size_t> read_lengths;
        // Notes the length before parsing, so a text that the parser turns down is counted as read
        // too.
        bridge calls{{&commands, window_service.get()}, host, [&](std::string_view text) {
                         read_lengths.push_back(text.size());
                         return rarezaru::commands::unordered_json_value_of(text);
                     }};
        recorded_reply refused;
        calls.handle(tested.text, refused.answer);
        EXPECT_EQ(refused.answers(), tested.expected) << tested.what;
        // Too long and too deep give the same error text; only this count tells whether the reader
        // was spared. It has to be checked before the next call, which adds an entry of its own.
        EXPECT_EQ(read_lengths.size(), tested.read ? 1U : 0U) << tested.what;

        // The next call is answered at once, as it is handled.
        recorded_reply next;
        // Goes to the same bridge on purpose, to show that a refusal leaves nothing behind that
        // affects later calls.
        calls.handle(R"({"scope":"command","name":"lcu_get","args":{"path":"/next"}})", next.answer);
        EXPECT_EQ(next.answers(), (answers{{true, "\"/next\""}})) << tested.what;
    }
}

TEST_F(bridge_fixture, answers_a_declined_command_as_one_that_does_not_exist) {
    // Has to happen before `call`, which builds the command service from this list. With the list
    // empty the service has no handlers, and the answer reads the same as for a name that is not
    // granted.
    handled = {};
    EXPECT_EQ(call(request("command", "live_get", {{"path", "/x"}})), (answers{{false, "command live_get not found"}}));
}

TEST_F(bridge_fixture, performs_the_granted_window_operations) {
    for (const auto& [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"minimize", {}}, {"set_always_on_top", {{"value", true}}}, {"set_always_on_top", {{"value", false}}},
             {"start_dragging", {}}, {"toggle_maximize", {}}, {"close", {}}}) {
        // Empty braces in the table make a null JSON value. Sent as it is, it would become
        // "args":null, which the bridge refuses as malformed, so it is replaced by an empty
        // object.
        EXPECT_EQ(call(request("window", name, args.is_null() ? nlohmann::json::object() : args)), (answers{{true, "null"}})) << name;
    }
    // One list for the whole loop: it proves the order, that each operation ran once, and that
    // true and false arrive as different calls.
    EXPECT_EQ(window.operations,
              (std::vector<std::string>{"minimize", "on top", "not on top", "drag", "toggle maximize", "close"}));
}

TEST_F(bridge_fixture, refuses_window_operations_outside_the_rules_or_with_bad_arguments) {
    // The arguments are a proper object, so the refusal comes from the access rules alone.
    EXPECT_EQ(call(request("window", "set_position", {{"x", 0}, {"y", 0}})), (answers{{false, "window.set_position not allowed"}}));
    EXPECT_EQ(call(request("window", "create")), (answers{{false, "window.create not allowed"}}));
    // A string is not converted to a boolean; the message names the argument and the operation.
    EXPECT_EQ(call(request("window", "set_always_on_top", {{"value", "yes"}})),
              (answers{{false, "invalid args `value` for window.set_always_on_top: expected a boolean"}}));
    EXPECT_TRUE(window.operations.empty());
}

TEST_F(bridge_fixture, refuses_to_drag_once_the_button_is_up) {
    // The recording window returns this flag from `start_dragging`, and the bridge turns false
    // into a rejection. The window still records "drag" in that case, so the list of operations
    // would not show the refusal.
    window.button_down = false;
    EXPECT_EQ(call(request("window", "start_dragging")), (answers{{false, "no pointer button is pressed on the window"}}));
}

// The access rules are the contract today; the check holds on its own should they ever grant more.
TEST(argument_problem, refuses_an_operation_the_contract_does_not_have) {
    using rarezaru::config::bridge_scope;
    // Calls the check directly, without a bridge. Command names stand alone in the message, while
    // window operations carry their scope as a prefix.
    EXPECT_EQ(rarezaru::shell::argument_problem(bridge_scope::command, "open_file", {{"path", "/x"}}),
              "open_file is not in the bridge contract");
    EXPECT_EQ(rarezaru::shell::argument_problem(bridge_scope::window, "set_position", nlohmann::json::object()),
              "window.set_position is not in the bridge contract");
    // No value means that there is no problem with the call.
    EXPECT_EQ(rarezaru::shell::argument_problem(bridge_scope::window, "minimize", nlohmann::json::object()), std::nullopt);
}

TEST_F(bridge_fixture, rejects_service_calls_when_the_service_is_not_registered) {
    // The fixture's `services` is empty here, so the bridge knows only the command and window
    // services. The call must fail without the runtime being asked to exit.
    EXPECT_EQ(call(request("process", "exit", {{"code", 0}})), (answers{{false, "process service is not available"}}));
    EXPECT_TRUE(host.exits.empty());
}

}  // namespace
