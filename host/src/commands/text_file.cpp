#include "commands/text_file.hpp"

#include "commands/utf8.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace rarezaru::commands {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || !is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace rarezaru::commands
