// The program's process and update services as the page reaches them through the bridge.
#include "services.hpp"

#include "command_service.hpp"
#include "test_doubles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rarezaru::test::answers;
using rarezaru::test::bridge_fixture;

TEST_F(bridge_fixture, process_service_exits_with_the_given_code_or_restarts) {
    services.push_back(rarezaru::host::make_process_service());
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
    services.push_back(rarezaru::host::make_update_service(std::make_shared<rarezaru::update::updater>(rarezaru::update::built_in_settings("/opt/rarezaru/rarezaru"))));
    EXPECT_EQ(call(request("update", "download_and_install", {{"channel", 1}})),
              (answers{{false, "invalid args `version` for update.download_and_install: expected a string"}}));
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_EQ(call(request("update", "check")), answers{});
    EXPECT_EQ(host.tasks.size(), 1u);
}

// The bridge hands a service only the operations the contract lists for its scope, checked; each
// service has a handler for every one of them and for nothing else.
TEST(services, handle_exactly_the_operations_the_contract_lists_for_their_scope) {
    rarezaru::test::recording_window window;
    std::vector<std::unique_ptr<rarezaru::shell::service>> all;
    all.push_back(rarezaru::shell::make_window_service(window));
    all.push_back(rarezaru::host::make_process_service());
    all.push_back(rarezaru::host::make_update_service(
        std::make_shared<rarezaru::update::updater>(rarezaru::update::built_in_settings("/opt/rarezaru/rarezaru"))));
    all.push_back(rarezaru::host::make_command_service({}));
    for (const auto& service : all) {
        std::vector<std::string_view> listed;
        for (const auto& operation : rarezaru::contract::operations) {
            if (operation.in == service->scope) listed.push_back(operation.name);
        }
        std::sort(listed.begin(), listed.end());
        std::vector<std::string_view> handled;
        for (const auto& [name, handler] : service->handlers) handled.push_back(name);
        EXPECT_EQ(handled, listed) << rarezaru::config::scope_name(service->scope);
    }
}

}  // namespace
