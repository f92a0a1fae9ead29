/*
 * Checks how parse_command_line turns arguments into an action, a demo flag and the name of a
 * refused argument. Each row of the table at the end becomes a test of its own, run through the
 * one parameterised body.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rarezaru::host::command_line;
using rarezaru::host::parse_command_line;
using action = command_line::action;

// One row: the arguments without a program name, then the expected result. A refusal keeps the
// demo flag already read, while help reports it as false even after "--demo".
struct line_case {
    const char* name;
    std::vector<const char*> arguments;
    action wanted;
    bool demo;
    std::string refused;
};

class command_lines : public testing::TestWithParam<line_case> {};

TEST_P(command_lines, read_as_the_manual_page_describes) {
    const auto& given = GetParam();
    const command_line line = parse_command_line(given.arguments);
    EXPECT_EQ(line.wanted, given.wanted);
    EXPECT_EQ(line.demo, given.demo);
    EXPECT_EQ(line.refused, given.refused);
}

// The last argument names each test after its row, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    every_option, command_lines,
    testing::Values(line_case{"nothing_runs_the_app", {}, action::run, false, ""},
                    line_case{"demo_runs_the_sample_game", {"--demo"}, action::run, true, ""},
                    line_case{"help_wins_over_demo", {"--demo", "--help"}, action::help, false, ""},
                    line_case{"short_help", {"-h"}, action::help, false, ""},
                    line_case{"version", {"--version"}, action::version, false, ""},
                    line_case{"help_wins_over_an_unknown_option", {"--nope", "--help"}, action::help, false, ""},
                    line_case{"an_unknown_option_is_refused", {"--demo", "--dmeo"}, action::refuse, true, "--dmeo"},
                    line_case{"an_operand_is_refused", {"file.txt"}, action::refuse, false, "file.txt"},
                    line_case{"the_first_of_several_is_named", {"-x", "-y"}, action::refuse, false, "-x"}),
    [](const testing::TestParamInfo<line_case>& named) { return std::string(named.param.name); });

}  // namespace
