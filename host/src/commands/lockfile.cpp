#include "commands/lockfile.hpp"

#include "commands/text_file.hpp"
#include "commands/utf8.hpp"

#include <array>
#include <cstddef>

namespace rarezaru::commands {
namespace {

std::filesystem::path from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::optional<lcu_credentials> parse_lockfile(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    std::array<std::string_view, 5> fields{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < fields.size()) {
        const std::size_t colon = trimmed.find(':', start);
        fields[count++] = trimmed.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count < fields.size()) return std::nullopt;
    return lcu_credentials{std::string(fields[2]), std::string(fields[3])};
}

std::vector<std::filesystem::path> lockfile_candidates(const std::optional<std::string>& environment_path) {
    std::vector<std::filesystem::path> candidates;
    if (environment_path) candidates.push_back(from_utf8(*environment_path));
    for (const char* folder : {R"(C:\Riot Games\League of Legends)", R"(D:\Riot Games\League of Legends)",
                               R"(C:\Program Files\Riot Games\League of Legends)"}) {
        candidates.push_back(from_utf8(folder) / "lockfile");
    }
    return candidates;
}

std::optional<lcu_credentials> find_lcu_credentials(std::span<const std::filesystem::path> candidates) {
    for (const auto& candidate : candidates) {
        const auto text = read_utf8_file(candidate);
        if (!text) continue;
        if (auto credentials = parse_lockfile(*text)) return credentials;
    }
    return std::nullopt;
}

}  // namespace rarezaru::commands
