#include "shell/bridge.hpp"
#include "shell/arguments.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rarezaru::shell::bridge;
using rarezaru::shell::service_call;
using rarezaru::test::answers;
using rarezaru::test::bridge_fixture;
using rarezaru::test::recorded_reply;
using rarezaru::test::recording_window;

// A command service that reads the path the way the real one does.
struct path_reader final : rarezaru::shell::service {
    [[nodiscard]] rarezaru::config::bridge_scope scope() const override { return rarezaru::config::bridge_scope::command; }
    bool handle(const service_call& call, rarezaru::shell::runtime&) override {
        const std::string* path = rarezaru::shell::string_argument(call.args, "path");
        call.answer.resolve(path ? *path : "no path");
        return true;
    }
};

TEST_F(bridge_fixture, rejects_malformed_calls) {
    for (const char* text : {"", "not json", "[]", "\"lcu_get\"", R"({"name":"lcu_get"})", R"({"scope":"command"})",
                             R"({"scope":"Command","name":"lcu_get"})", R"({"scope":"command","name":7})",
                             R"({"scope":"command","name":"lcu_get","args":[]})", R"({"scope":"command","name":"lcu_get","args":null})"}) {
        EXPECT_EQ(call(text), (answers{{false, "invalid bridge call"}})) << text;
    }
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(bridge_fixture, rejects_command_names_it_does_not_grant_before_the_handler_sees_them) {
    for (const char* name : {"LCU_GET", "lcu_get ", "Read_meta", "open_file", ""}) {
        EXPECT_EQ(call(request("command", name, {{"path", "/x"}})), (answers{{false, "command " + std::string(name) + " not found"}}));
    }
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(bridge_fixture, passes_granted_commands_to_the_handler_with_their_arguments) {
    EXPECT_EQ(call(request("command", "lcu_get", {{"path", "/lol-gameflow/v1/gameflow-phase"}})), (answers{{true, "\"handled\""}}));
    // A call without arguments reaches the handler with an empty object.
    EXPECT_EQ(call(R"({"scope":"command","name":"read_meta"})"), (answers{{true, "\"handled\""}}));
    ASSERT_EQ(handler_calls.size(), 2U);
    EXPECT_EQ(handler_calls[0].first, "lcu_get");
    EXPECT_EQ(handler_calls[0].second, (nlohmann::json{{"path", "/lol-gameflow/v1/gameflow-phase"}}));
    EXPECT_EQ(handler_calls[1].second, nlohmann::json::object());
}

TEST(bridge, takes_arguments_nested_deeply_without_overflowing_the_stack) {
    // Only the string "path" is read; the rest of what the page sent is never walked.
    rarezaru::test::manual_runtime host;
    recording_window window;
    path_reader commands;
    const auto window_service = rarezaru::shell::make_window_service(window);
    bridge calls{{&commands, window_service.get()}, host};
    const std::size_t levels = 100000;
    const std::string text = R"({"scope":"command","name":"lcu_get","args":{"path":"/x","extra":)" +
                             std::string(levels, '[') + std::string(levels, ']') + "}}";
    recorded_reply reply;
    calls.handle(text, reply.answer);
    EXPECT_EQ(reply.answers(), (answers{{true, "\"/x\""}}));
}

TEST_F(bridge_fixture, answers_a_declined_command_as_one_that_does_not_exist) {
    handled = {};
    EXPECT_EQ(call(request("command", "live_get", {{"path", "/x"}})), (answers{{false, "command live_get not found"}}));
}

TEST_F(bridge_fixture, performs_the_granted_window_operations) {
    for (const auto& [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"minimize", {}}, {"set_always_on_top", {{"value", true}}}, {"set_always_on_top", {{"value", false}}},
             {"start_dragging", {}}, {"toggle_maximize", {}}, {"close", {}}}) {
        EXPECT_EQ(call(request("window", name, args.is_null() ? nlohmann::json::object() : args)), (answers{{true, "null"}})) << name;
    }
    EXPECT_EQ(window.operations,
              (std::vector<std::string>{"minimize", "on top", "not on top", "drag", "toggle maximize", "close"}));
}

TEST_F(bridge_fixture, refuses_window_operations_outside_the_rules_or_with_bad_arguments) {
    EXPECT_EQ(call(request("window", "set_position", {{"x", 0}, {"y", 0}})), (answers{{false, "window.set_position not allowed"}}));
    EXPECT_EQ(call(request("window", "create")), (answers{{false, "window.create not allowed"}}));
    EXPECT_EQ(call(request("window", "set_always_on_top", {{"value", "yes"}})),
              (answers{{false, "invalid args `value` for window.set_always_on_top: expected a boolean"}}));
    EXPECT_TRUE(window.operations.empty());
}

TEST_F(bridge_fixture, refuses_to_drag_once_the_button_is_up) {
    window.button_down = false;
    EXPECT_EQ(call(request("window", "start_dragging")), (answers{{false, "no pointer button is pressed on the window"}}));
}

TEST_F(bridge_fixture, rejects_service_calls_when_the_service_is_not_registered) {
    EXPECT_EQ(call(request("process", "exit", {{"code", 0}})), (answers{{false, "process service is not available"}}));
    EXPECT_TRUE(host.exits.empty());
}

}  // namespace
