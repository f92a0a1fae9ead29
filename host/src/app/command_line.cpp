/*
 * Turns the program's arguments into one decision and holds the texts for help and version. A
 * single pass decides: a help or version option returns at once, while other arguments only change
 * the result being built.
 */
#include "command_line.hpp"

namespace rarezaru::host {

command_line parse_command_line(std::span<const char* const> arguments) {
    command_line line;
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") return {command_line::action::help, false, {}};
        if (argument == "--version") return {command_line::action::version, false, {}};
        if (argument == "--demo") {
            line.demo = true;
        } else if (line.wanted == command_line::action::run) {
            // Only the first unknown argument is kept, and the loop goes on because a later --help
            // still wins: "x y" ends refused with x, while "x --version" ends as version.
            line.wanted = command_line::action::refuse;
            line.refused = argument;
        }
    }
    return line;
}

std::string help_text() {
    return "Usage: rarezaru [--demo]\n"
           "Shows which items to build against the enemy team, in a small window beside the League of Legends client.\n"
           "\n"
           "  --demo     show the built-in sample game instead of following the game client\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Environment:\n"
           "  REVAVUZAD_EVIDIRAD        the path of the game client's lockfile\n"
           "  RAREZARU_WEB_SANDBOX=off  run the page without its sandbox, where the system cannot make its namespaces\n"
           "\n"
           "The manual page, rarezaru(1), says more.\n";
}

std::string version_text(std::string_view version) { return "rarezaru " + std::string(version) + "\n"; }

}  // namespace rarezaru::host
