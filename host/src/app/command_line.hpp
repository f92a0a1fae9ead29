#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rarezaru::host {

// What the command line asks for. The program takes options only, no operands.
struct command_line {
    enum class action { run, help, version, refuse };
    action wanted = action::run;
    bool demo = false;   // --demo: the built-in sample game instead of the game client
    std::string refused;  // with action::refuse: the argument that is not an option of ours
};

// Reads the arguments after the program's name. --help and --version win over everything else;
// anything that is not one of the options is refused, so a mistyped option never opens the window.
command_line parse_command_line(std::span<const char* const> arguments);

// The text --help prints, and the line --version prints, each ending in a line break.
std::string help_text();
std::string version_text(std::string_view version);

}  // namespace rarezaru::host
