#include "commands/json_text.hpp"

#include <string>

namespace rarezaru::commands {
namespace {

// Far deeper than any answer of the game or any statistics file, yet shallow enough that writing
// the value out again for the page (which recurses once per level) cannot exhaust a thread's stack.
constexpr int max_nesting = 512;

}  // namespace

command_result parse_json_document(std::string_view text) {
    using json = nlohmann::ordered_json;
    if (text.starts_with("\xEF\xBB\xBF")) {
        return command_result::failure(failure_kind::bad_json, "a byte-order mark precedes the JSON value");
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return command_result::failure(failure_kind::bad_json, "no JSON value (empty or only white space)");
    }
    bool too_deep = false;
    const auto watch_depth = [&too_deep](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= max_nesting) too_deep = true;
        // Once too deep, nothing more is kept; the value is refused below.
        return !too_deep;
    };
    try {
        json value = json::parse(text, watch_depth);
        if (too_deep) {
            return command_result::failure(failure_kind::bad_json, "not a usable JSON value (nested deeper than " + std::to_string(max_nesting) +
                                           " levels)");
        }
        return command_result::success(std::move(value));
    } catch (const json::parse_error& error) {
        return command_result::failure(failure_kind::bad_json, "not a single JSON value (syntax error at byte " +
                                       std::to_string(error.byte) + ")");
    } catch (const json::out_of_range&) {
        // The parser's own message would quote the number.
        return command_result::failure(failure_kind::bad_json, "not a usable JSON value (a number beyond the range of a double)");
    }
}

}  // namespace rarezaru::commands
