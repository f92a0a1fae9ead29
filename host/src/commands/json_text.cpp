#include "commands/json_text.hpp"

#include <string>

namespace rarezaru::commands {

command_result parse_json_document(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return command_result::failure("a byte-order mark precedes the JSON value");
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return command_result::failure("no JSON value (empty or only white space)");
    }
    try {
        return command_result::success(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& error) {
        return command_result::failure("not a single JSON value (syntax error at byte " +
                                       std::to_string(error.byte) + ")");
    }
}

}  // namespace rarezaru::commands
