#include "command_service.hpp"
#include "contract/bridge.hpp"

#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rarezaru::commands::command_result;
using rarezaru::shell::service_call;
using rarezaru::test::recorded_reply;
using answers = std::vector<std::pair<bool, std::string>>;

// Command bodies that record what ran with which path.
struct recorded_bodies {
    std::vector<std::string> runs;
    command_result meta = command_result::success(nlohmann::json{{"version", 1}});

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
                    return meta;
                }};
    }
};

struct command_handler_fixture : testing::Test {
    recorded_bodies bodies;
    rarezaru::test::manual_runtime host;
    std::unique_ptr<rarezaru::shell::service> handler = rarezaru::host::make_command_service(bodies.bodies());

    // Hands one call to the handler: whether it took it, and the reply to watch.
    std::pair<bool, recorded_reply> call(const std::string& name, const nlohmann::json& args) {
        recorded_reply reply;
        const bool taken = handler->handle(service_call{name, args, reply.answer}, host);
        return {taken, reply};
    }
};

TEST_F(command_handler_fixture, runs_the_network_commands_as_tasks_that_answer_when_done) {
    auto [lcu_taken, lcu] = call("lcu_get", {{"path", "/lol-gameflow/v1/gameflow-phase"}});
    auto [live_taken, live] = call("live_get", {{"path", "/liveclientdata/allgamedata"}});
    EXPECT_TRUE(lcu_taken);
    EXPECT_TRUE(live_taken);
    // Nothing has run on the calling thread; both calls wait for their tasks.
    EXPECT_TRUE(bodies.runs.empty());
    EXPECT_EQ(host.tasks.size(), 2U);
    EXPECT_TRUE(lcu.answers().empty());

    host.run_tasks();
    EXPECT_EQ(bodies.runs, (std::vector<std::string>{"lcu_get /lol-gameflow/v1/gameflow-phase", "live_get /liveclientdata/allgamedata"}));
    EXPECT_EQ(lcu.answers(), (answers{{true, "\"Lobby\""}}));
    EXPECT_EQ(live.answers(), (answers{{false, "live 404 Not Found"}}));
}

TEST_F(command_handler_fixture, rejects_a_network_command_without_a_string_path_before_its_body_runs) {
    for (const std::string name : {"lcu_get", "live_get"}) {
        for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"path", 7}}, nlohmann::json{{"path", nullptr}},
                                 nlohmann::json{{"Path", "/x"}}}) {
            auto [taken, reply] = call(name, args);
            EXPECT_TRUE(taken);
            EXPECT_EQ(reply.answers(), (answers{{false, "invalid args `path` for " + name + ": expected a string"}})) << args;
        }
    }
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_TRUE(bodies.runs.empty());
}

// Reading and parsing a statistics file of megabytes would freeze the window on the UI thread.
TEST_F(command_handler_fixture, runs_read_meta_as_a_task_that_answers_when_done) {
    auto [taken, reply] = call("read_meta", nlohmann::json::object());
    EXPECT_TRUE(taken);
    EXPECT_TRUE(bodies.runs.empty());
    EXPECT_EQ(host.tasks.size(), 1U);
    EXPECT_TRUE(reply.answers().empty());
    host.run_tasks();
    EXPECT_EQ(bodies.runs, (std::vector<std::string>{"read_meta"}));
    EXPECT_EQ(reply.answers(), (answers{{true, R"({"version":1})"}}));

    bodies.meta = command_result::failure(rarezaru::commands::failure_kind::no_meta);
    auto [again_taken, again] = call("read_meta", nlohmann::json::object());
    host.run_tasks();
    EXPECT_EQ(again.answers(), (answers{{false, "no-meta"}}));
}

TEST_F(command_handler_fixture, passes_object_members_on_in_the_order_they_came) {
    const std::string text = R"({"version":1,"agg":{"Ksante":{},"KSante":{},"Ahri":{}}})";
    bodies.meta = command_result::success(nlohmann::ordered_json::parse(text));
    auto [taken, reply] = call("read_meta", nlohmann::json::object());
    host.run_tasks();
    EXPECT_EQ(reply.answers(), (answers{{true, text}}));
}

TEST_F(command_handler_fixture, takes_every_command_the_contract_lists) {
    for (const auto& operation : rarezaru::contract::operations) {
        if (operation.in != rarezaru::contract::scope::command) continue;
        auto [taken, reply] = call(std::string(operation.name), {{"path", "/"}});
        EXPECT_TRUE(taken) << operation.name;
    }
}

TEST(failure_texts, of_fixed_kinds_are_the_ones_the_page_knows) {
    using rarezaru::contract::failure_kind;
    using rarezaru::contract::fixed_text;
    EXPECT_EQ(fixed_text(failure_kind::bad_path), "bad-path");
    EXPECT_EQ(fixed_text(failure_kind::lockfile_not_found), "lockfile-not-found");
    EXPECT_EQ(fixed_text(failure_kind::no_meta), "no-meta");
    // The others carry the text of their cause.
    for (const auto kind : {failure_kind::transport, failure_kind::http_status, failure_kind::bad_json}) {
        EXPECT_EQ(fixed_text(kind), "");
        EXPECT_EQ(rarezaru::commands::command_result::failure(kind, "lcu 404 Not Found").error(), "lcu 404 Not Found");
    }
}

TEST_F(command_handler_fixture, declines_any_other_name_and_leaves_the_call_alone) {
    for (const char* name : {"LCU_GET", "lcu_get ", "read_meta2", "minimize"}) {
        auto [taken, reply] = call(name, {{"path", "/x"}});
        EXPECT_FALSE(taken) << name;
        EXPECT_FALSE(reply.answer.answered()) << name;
    }
    EXPECT_TRUE(bodies.runs.empty());
}

TEST_F(command_handler_fixture, rejects_a_call_the_task_runtime_cannot_take) {
    host.refuse_tasks = true;
    for (const auto& [name, args] : {std::pair{"live_get", nlohmann::json{{"path", "/liveclientdata/allgamedata"}}},
                                     std::pair{"read_meta", nlohmann::json::object()}}) {
        auto [taken, reply] = call(name, args);
        EXPECT_TRUE(taken) << name;
        EXPECT_EQ(reply.answers(), (answers{{false, "the host is too busy to take the call"}})) << name;
    }
    EXPECT_TRUE(bodies.runs.empty());
}

}  // namespace
