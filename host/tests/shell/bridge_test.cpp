#include "shell/bridge.hpp"
#include "shell/arguments.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rarezaru::shell::bridge;
using rarezaru::shell::command_call;
using rarezaru::test::recorded_reply;
using answers = std::vector<std::pair<bool, std::string>>;

class recording_window final : public rarezaru::shell::window_controls {
public:
    void minimize() override { operations.push_back("minimize"); }
    void close() override { operations.push_back("close"); }
    void set_always_on_top(bool on_top) override { operations.push_back(on_top ? "on top" : "not on top"); }
    bool start_dragging() override {
        operations.push_back("drag");
        return button_down;
    }
    void toggle_maximize() override { operations.push_back("toggle maximize"); }

    bool button_down = true;
    std::vector<std::string> operations;
};

// A bridge over recording doubles; the handler records each call it is given and takes only
// the names in `handled`.
struct bridge_fixture : testing::Test {
    rarezaru::test::manual_runtime host;
    recording_window window;
    std::vector<std::unique_ptr<rarezaru::shell::service>> services;
    std::vector<std::string> handled{"lcu_get", "live_get", "read_meta"};
    std::vector<std::pair<std::string, nlohmann::json>> handler_calls;

    answers call(const std::string& text) {
        bridge calls{[this](const command_call& call, rarezaru::shell::runtime&) {
                         handler_calls.emplace_back(call.name, call.args);
                         if (std::find(handled.begin(), handled.end(), call.name) == handled.end()) return false;
                         call.answer.resolve("handled");
                         return true;
                     },
                     services, host, window};
        recorded_reply reply;
        calls.handle(text, reply.answer);
        return reply.answers();
    }

    static std::string request(const std::string& scope, const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
        return nlohmann::json{{"scope", scope}, {"name", name}, {"args", args}}.dump();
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
    const std::vector<std::unique_ptr<rarezaru::shell::service>> services;
    bridge calls{[](const command_call& call, rarezaru::shell::runtime&) {
                     const std::string* path = rarezaru::shell::string_argument(call.args, "path");
                     call.answer.resolve(path ? *path : "no path");
                     return true;
                 },
                 services, host, window};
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

TEST_F(bridge_fixture, process_service_exits_with_the_given_code_or_restarts) {
    services.push_back(rarezaru::shell::make_process_service());
    EXPECT_EQ(call(request("process", "exit", {{"code", 3}})), (answers{{true, "null"}}));
    EXPECT_EQ(call(request("process", "exit")), (answers{{true, "null"}}));
    EXPECT_EQ(call(request("process", "restart")), (answers{{true, "null"}}));
    EXPECT_EQ(host.exits, (std::vector<int>{3, 0}));
    EXPECT_EQ(host.restarts, 1);

    for (const auto& code : {nlohmann::json(256), nlohmann::json(-1), nlohmann::json("3"), nlohmann::json(1.5),
                             nlohmann::json(18446744073709551615ULL)}) {
        EXPECT_EQ(call(request("process", "exit", {{"code", code}})),
                  (answers{{false, "invalid args `code` for process.exit: expected an integer from 0 to 255"}}))
            << code;
    }
    EXPECT_EQ(host.exits.size(), 2U);
    EXPECT_EQ(call(request("process", "kill")), (answers{{false, "process.kill not allowed"}}));
}

// The update service checks its arguments at once and leaves the network to a worker.
TEST_F(bridge_fixture, update_calls_reach_the_update_service) {
    services.push_back(rarezaru::shell::make_update_service());
    EXPECT_EQ(call(request("update", "download_and_install", {{"channel", 1}})),
              (answers{{false, "invalid args `version` for update.download_and_install: expected a string"}}));
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_EQ(call(request("update", "check")), answers{});
    EXPECT_EQ(host.tasks.size(), 1u);
}

}  // namespace
