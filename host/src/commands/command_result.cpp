#include "commands/command_result.hpp"

#include "commands/json_text.hpp"

namespace rarezaru::commands {

nlohmann::ordered_json command_result::value() const {
    // The text is one JSON value by construction, so the parse cannot fail.
    return json_value_of(json_text()).value();
}

}  // namespace rarezaru::commands
