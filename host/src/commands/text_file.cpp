/*
 * Passes on file contents and environment values only when they are valid UTF-8.
 */
#include "commands/text_file.hpp"

#include "commands/utf8.hpp"
#include "platform/platform.hpp"

namespace rarezaru::commands {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path, std::size_t max_bytes) {
    auto text = platform::read_regular_file(path, max_bytes);
    // Empty text counts as valid, so it comes back as an empty string, not as nothing.
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> environment_text(const char* name) {
    auto value = platform::environment_variable(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace rarezaru::commands
