/*
 * Drives the command service through the bridge with JSON messages and checks the replies together
 * with which bodies ran. Calls with good arguments become tasks in a manual runtime and run only
 * when a test calls run_tasks(), so a test can look at the state before and after. Calls with bad
 * arguments or unknown names must be answered at once, with no task queued. Further tests compare
 * the handlers and failure texts with the contract.
 */
#include "command_service.hpp"
#include "commands/json_text.hpp"
#include "contract/bridge.hpp"
#include "shell/bridge.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rarezaru::commands::command_result;
using rarezaru::test::recorded_reply;
using answers = std::vector<std::pair<bool, std::string>>;

// Command bodies that record what ran with which path.
struct recorded_bodies {
    // One entry per body run, in order, with its argument after the name.
    std::vector<std::string> runs;
    command_result meta = command_result::success(nlohmann::json{{"version", 1}});

    // The bodies are matched by position: lcu_get, live_get, read_meta, send_item_set. They
    // capture this, so the recorder must stay in place and outlive the service made from them.
    rarezaru::host::command_bodies bodies() {
        return {[this](std::string_view path) {
                    runs.push_back("lcu_get " + std::string(path));
                    return command_result::success("Lobby");
                },
                [this](std::string_view path) {
                    runs.push_back("live_get " + std::string(path));
                    return command_result::failure(rarezaru::commands::failure_kind::http_status, "live 404 Not Found");
                },
                [this] {
                    runs.push_back("read_meta");
                    // Read when the body runs, so a test can change meta between two calls.
                    return meta;
                },
                [this](const nlohmann::json& set) {
                    runs.push_back("send_item_set " + set.dump());
                    return command_result::success(nullptr);
                }};
    }
};

// The command service behind the bridge, as the page reaches it.
struct command_handler_fixture : testing::Test {
    // The order of these members matters: handler is built from bodies, and bridge takes handler
    // and host. Destruction runs the other way, so nothing is left pointing at a member already
    // gone.
    recorded_bodies bodies;
    rarezaru::test::manual_runtime host;
    std::unique_ptr<rarezaru::shell::service> handler = rarezaru::host::make_command_service(bodies.bodies());
    rarezaru::shell::bridge bridge{{handler.get()}, host, rarezaru::commands::unordered_json_value_of};

    // Sends one command call: the reply to watch.
    recorded_reply call(const std::string& name, const nlohmann::json& args) {
        // The reply may still be unanswered when it is returned; a test runs the tasks and then
        // reads answers() from it.
        recorded_reply reply;
        bridge.handle(nlohmann::json{{"scope", "command"}, {"name", name}, {"args", args}}.dump(), reply.answer);
        return reply;
    }
};

TEST_F(command_handler_fixture, runs_the_network_commands_as_tasks_that_answer_when_done) {
    auto lcu = call("lcu_get", {{"path", "/lol-gameflow/v1/gameflow-phase"}});
    auto live = call("live_get", {{"path", "/liveclientdata/allgamedata"}});
    // Nothing has run on the calling thread; both calls wait for their tasks.
    EXPECT_TRUE(bodies.runs.empty());
    // Both calls are queued side by side; the second does not wait for the first.
    EXPECT_EQ(host.tasks.size(), 2U);
    EXPECT_TRUE(lcu.answers().empty());

    host.run_tasks();
    EXPECT_EQ(bodies.runs, (std::vector<std::string>{"lcu_get /lol-gameflow/v1/gameflow-phase", "live_get /liveclientdata/allgamedata"}));
    // A success carries the result as JSON text, so the string Lobby arrives with its quotes. A
    // failure carries the plain message.
    EXPECT_EQ(lcu.answers(), (answers{{true, "\"Lobby\""}}));
    EXPECT_EQ(live.answers(), (answers{{false, "live 404 Not Found"}}));
}

// The four argument sets cover a missing path, a number, null and a key in the wrong case, since
// JSON member names are case-sensitive. Each gets its reply without run_tasks(), which shows that
// the check happens before queueing.
TEST_F(command_handler_fixture, rejects_a_network_command_without_a_string_path_before_its_body_runs) {
    for (const std::string name : {"lcu_get", "live_get"}) {
        for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"path", 7}}, nlohmann::json{{"path", nullptr}},
                                 nlohmann::json{{"Path", "/x"}}}) {
            auto reply = call(name, args);
            EXPECT_EQ(reply.answers(), (answers{{false, "invalid args `path` for " + name + ": expected a string"}})) << args;
        }
    }
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_TRUE(bodies.runs.empty());
}

// The string "{}" is refused although its text would parse as an object: the value itself has to
// be one. An array is refused too.
TEST_F(command_handler_fixture, sends_an_item_set_given_as_an_object_as_a_task) {
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"set", "{}"}}, nlohmann::json{{"set", nlohmann::json::array()}},
                             nlohmann::json{{"set", nullptr}}}) {
        auto reply = call("send_item_set", args);
        EXPECT_EQ(reply.answers(), (answers{{false, "invalid args `set` for send_item_set: expected an object"}})) << args;
    }
    EXPECT_TRUE(host.tasks.empty());

    auto reply = call("send_item_set", {{"set", {{"title", "Rarezaru vs Zed"}}}});
    EXPECT_TRUE(bodies.runs.empty());
    host.run_tasks();
    EXPECT_EQ(bodies.runs, (std::vector<std::string>{R"(send_item_set {"title":"Rarezaru vs Zed"})"}));
    // The body succeeds with a null value, which is still answered, as the JSON text null.
    EXPECT_EQ(reply.answers(), (answers{{true, "null"}}));
}

// Reading and parsing a statistics file of megabytes would freeze the window on the UI thread.
TEST_F(command_handler_fixture, runs_read_meta_as_a_task_that_answers_when_done) {
    auto reply = call("read_meta", nlohmann::json::object());
    EXPECT_TRUE(bodies.runs.empty());
    EXPECT_EQ(host.tasks.size(), 1U);
    EXPECT_TRUE(reply.answers().empty());
    host.run_tasks();
    EXPECT_EQ(bodies.runs, (std::vector<std::string>{"read_meta"}));
    EXPECT_EQ(reply.answers(), (answers{{true, R"({"version":1})"}}));

    // The same handler now gets a failure. No text is passed with the kind, so the reply is the
    // kind's fixed text.
    bodies.meta = command_result::failure(rarezaru::commands::failure_kind::no_meta);
    auto again = call("read_meta", nlohmann::json::object());
    host.run_tasks();
    EXPECT_EQ(again.answers(), (answers{{false, "no-meta"}}));
}

TEST_F(command_handler_fixture, passes_object_members_on_in_the_order_they_came) {
    // The keys are deliberately out of alphabetical order: a sorting JSON object would put "agg"
    // before "version" and "Ahri" first. "Ksante" and "KSante" differ only in case and must both
    // survive.
    const std::string text = R"({"version":1,"agg":{"Ksante":{},"KSante":{},"Ahri":{}}})";
    bodies.meta = command_result::success(nlohmann::ordered_json::parse(text));
    auto reply = call("read_meta", nlohmann::json::object());
    host.run_tasks();
    EXPECT_EQ(reply.answers(), (answers{{true, text}}));
}

// Fails in both directions: for a command in the contract without a handler, and for a handler the
// contract does not list.
TEST_F(command_handler_fixture, has_a_handler_for_exactly_the_commands_the_contract_lists) {
    std::vector<std::string_view> listed;
    for (const auto& operation : rarezaru::contract::operations) {
        if (operation.in == rarezaru::contract::scope::command) listed.push_back(operation.name);
    }
    std::vector<std::string_view> handled;
    for (const auto& [name, body] : handler->handlers) handled.push_back(name);
    // Only the contract's list is sorted, so the comparison counts on the handlers being iterated
    // in name order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(handled, listed);
}

TEST(failure_texts, of_fixed_kinds_are_the_ones_the_page_knows) {
    using rarezaru::contract::failure_kind;
    using rarezaru::contract::fixed_text;
    EXPECT_EQ(fixed_text(failure_kind::bad_path), "bad-path");
    EXPECT_EQ(fixed_text(failure_kind::lockfile_not_found), "lockfile-not-found");
    EXPECT_EQ(fixed_text(failure_kind::no_meta), "no-meta");
    // The others carry the text of their cause.
    for (const auto kind : {failure_kind::transport, failure_kind::http_status, failure_kind::bad_json}) {
        // An empty fixed text marks a kind whose message has to come from the caller, as the next
        // check does with an HTTP error.
        EXPECT_EQ(fixed_text(kind), "");
        EXPECT_EQ(rarezaru::commands::command_result::failure(kind, "lcu 404 Not Found").error(), "lcu 404 Not Found");
    }
}

// The names are near misses in case, trailing space and suffix, plus one unrelated word, so lookup
// must be exact. The arguments hold a valid path, which leaves the name as the only cause of the
// refusal.
TEST_F(command_handler_fixture, refuses_any_other_name_before_a_body_runs) {
    for (const char* name : {"LCU_GET", "lcu_get ", "read_meta2", "minimize"}) {
        auto reply = call(name, {{"path", "/x"}});
        EXPECT_EQ(reply.answers(), (answers{{false, "command " + std::string(name) + " not found"}})) << name;
    }
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_TRUE(bodies.runs.empty());
}

// When the runtime declines a task, the call must still be answered at once, or the page would
// wait for a reply that never comes. Both sets of arguments are valid, so the refusal comes from
// the runtime alone.
TEST_F(command_handler_fixture, rejects_a_call_the_task_runtime_cannot_take) {
    host.refuse_tasks = true;
    for (const auto& [name, args] : {std::pair{"live_get", nlohmann::json{{"path", "/liveclientdata/allgamedata"}}},
                                     std::pair{"read_meta", nlohmann::json::object()}}) {
        auto reply = call(name, args);
        EXPECT_EQ(reply.answers(), (answers{{false, "the host is too busy to take the call"}})) << name;
    }
    EXPECT_TRUE(bodies.runs.empty());
}

}  // namespace
