#include "config/access_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rarezaru::config::bridge_scope;
using rarezaru::config::is_granted;

struct access_case {
    bridge_scope scope;
    std::string operation;
    bool granted;
};

class access_rules_test : public testing::TestWithParam<access_case> {};

TEST_P(access_rules_test, grants_exactly_the_listed_operations) {
    const auto& [scope, operation, granted] = GetParam();
    EXPECT_EQ(is_granted(scope, operation), granted) << rarezaru::config::scope_name(scope) << "." << operation;
}

INSTANTIATE_TEST_SUITE_P(
    table, access_rules_test,
    testing::Values(
        // The three commands, and names that differ from them in case, blanks or length.
        access_case{bridge_scope::command, "lcu_get", true}, access_case{bridge_scope::command, "live_get", true},
        access_case{bridge_scope::command, "read_meta", true}, access_case{bridge_scope::command, "LCU_GET", false},
        access_case{bridge_scope::command, "Live_get", false}, access_case{bridge_scope::command, "lcu_get ", false},
        access_case{bridge_scope::command, " read_meta", false}, access_case{bridge_scope::command, "lcu_ge", false},
        access_case{bridge_scope::command, std::string("read_meta\0", 10), false}, access_case{bridge_scope::command, "", false},
        // The app's own window: the five operations, nothing that makes or reshapes windows.
        access_case{bridge_scope::window, "minimize", true}, access_case{bridge_scope::window, "close", true},
        access_case{bridge_scope::window, "set_always_on_top", true}, access_case{bridge_scope::window, "start_dragging", true},
        access_case{bridge_scope::window, "toggle_maximize", true}, access_case{bridge_scope::window, "create", false},
        access_case{bridge_scope::window, "set_position", false}, access_case{bridge_scope::window, "Minimize", false},
        // The services.
        access_case{bridge_scope::process, "exit", true}, access_case{bridge_scope::process, "restart", true},
        access_case{bridge_scope::process, "spawn", false}, access_case{bridge_scope::update, "check", true},
        access_case{bridge_scope::update, "download", true}, access_case{bridge_scope::update, "install", true},
        access_case{bridge_scope::update, "download_and_install", true}, access_case{bridge_scope::update, "fetch", false},
        // A name granted in one scope is not granted in another.
        access_case{bridge_scope::command, "minimize", false}, access_case{bridge_scope::window, "lcu_get", false},
        access_case{bridge_scope::update, "exit", false}, access_case{bridge_scope::process, "check", false}));

TEST(bridge_scope_names, parse_exactly_and_round_trip) {
    for (const auto scope : {bridge_scope::command, bridge_scope::window, bridge_scope::process, bridge_scope::update}) {
        EXPECT_EQ(rarezaru::config::parse_bridge_scope(rarezaru::config::scope_name(scope)), scope);
    }
    for (const char* name : {"Command", "window ", "", "fs", "shell"}) {
        EXPECT_FALSE(rarezaru::config::parse_bridge_scope(name).has_value()) << name;
    }
}

}  // namespace
