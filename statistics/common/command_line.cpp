/*
 * Sorts argv into options and plain arguments by checking each one against option_rules, and
 * answers lookups on the result. Parsing does not judge whether an option must be present or hold
 * a number; that is decided when required or whole_number is called.
 */
#include "command_line.hpp"

#include <stdexcept>

namespace rarezaru::stats {

std::optional<std::string> command_line::text(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::string command_line::required(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) throw std::invalid_argument(name + " is required");
    return it->second;
}

long command_line::whole_number(const std::string& name, long fallback) const {
    auto it = options.find(name);
    if (it == options.end()) return fallback;
    std::size_t used = 0;
    // Starts at -1 so that text stol rejects, or a number too large for long, fails the check
    // below just as negative input does. The count in `used` catches trailing text: "12x" stops
    // after 2 of 3 characters.
    long value = -1;
    try {
        value = std::stol(it->second, &used);
    } catch (const std::exception&) {
    }
    if (used != it->second.size() || value < 0) throw std::invalid_argument(name + " needs a whole number");
    return value;
}

command_line parse_command_line(int argc, char** argv, int first, const option_rules& rules) {
    command_line line;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        // Replaced before the rules are consulted, so an older name follows the same path as the
        // current one.
        if (auto old = rules.old_names.find(arg); old != rules.old_names.end()) arg = old->second;
        if (rules.flags.count(arg)) {
            line.options[arg] = "";
        } else if (rules.with_value.count(arg)) {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            // The next argument is taken whatever it looks like, leading dashes included. A
            // repeated option keeps its last value.
            line.options[arg] = argv[++i];
        } else if (arg.rfind("--", 0) == 0 || !rules.takes_plain_arguments) {
            // Cut short: a mistyped line may hold something that belongs to no message.
            throw std::invalid_argument("unknown argument " + arg.substr(0, 40));
        } else {
            line.plain.push_back(arg);
        }
    }
    return line;
}

}  // namespace rarezaru::stats
