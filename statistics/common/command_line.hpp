#pragma once
// The one argument parser of the statistics programs: options with a value, flags, older names
// that stand for newer ones, and (where a command takes them) plain arguments.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rarezaru::stats {

struct option_rules {
    std::set<std::string> with_value;
    std::set<std::string> flags;
    std::map<std::string, std::string> old_names;  // an older name -> the option it now stands for
    bool takes_plain_arguments = false;
};

struct command_line {
    std::map<std::string, std::string> options;  // by the option's current name; a flag holds ""
    std::vector<std::string> plain;

    [[nodiscard]] bool has(const std::string& name) const { return options.count(name) != 0; }
    [[nodiscard]] std::optional<std::string> text(const std::string& name) const;
    // Throws std::invalid_argument naming the option when it is absent.
    [[nodiscard]] std::string required(const std::string& name) const;
    // A whole number of at least 0, or `fallback` when absent; std::invalid_argument otherwise.
    [[nodiscard]] long whole_number(const std::string& name, long fallback) const;
};

// Reads argv[first..argc). An unknown option, a missing value or a plain argument where none is
// taken throws std::invalid_argument; the message quotes at most 40 characters of what was given.
command_line parse_command_line(int argc, char** argv, int first, const option_rules& rules);

}  // namespace rarezaru::stats
