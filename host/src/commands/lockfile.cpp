/*
 * Finds the first lockfile that yields a usable port and password. lockfile_candidates puts the
 * environment's path ahead of the install folders, and find_lcu_credentials hands each readable
 * text in that order to parse_lockfile. A candidate that cannot be read or parsed only moves the
 * search on, so an empty result means that none worked.
 */
#include "commands/lockfile.hpp"

#include "commands/text_file.hpp"
#include "commands/utf8.hpp"

#include <array>
#include <cstddef>

namespace rarezaru::commands {
namespace {

// The char8_t string makes the path constructor take the bytes as UTF-8; from plain char it would
// assume the platform's narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// At most five digits: "0000000000008443" is a number, but no port the client writes.
bool is_port_number(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return false;
        value = value * 10 + static_cast<unsigned>(digit - '0');
    }
    // Five digits keep the value at 99999 or less, so the sum above cannot overflow; this range
    // then refuses 0 and, for example, 65536.
    return value >= 1 && value <= 65535;
}

}  // namespace

std::optional<lcu_credentials> parse_lockfile(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    std::array<std::string_view, 5> fields{};
    std::size_t count = 0;
    std::size_t start = 0;
    // "a:1:8443:pw:https" gives port 8443 and password "pw". With no colon left, substr takes the
    // rest as the last field, so "a:1:8443:pw" stops at four fields and is refused below. Anything
    // after a fifth colon is ignored.
    while (count < fields.size()) {
        const std::size_t colon = trimmed.find(':', start);
        fields[count++] = trimmed.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count < fields.size()) return std::nullopt;
    const std::string_view port = fields[2];
    const std::string_view password = fields[3];
    // The HTTP client takes the password as a C string: a NUL would silently cut it.
    if (!is_port_number(port) || password.find('\0') != std::string_view::npos) return std::nullopt;
    // The fields are views into the caller's text, so they are copied to outlive it.
    return lcu_credentials{std::string(port), std::string(password)};
}

std::vector<std::filesystem::path> windows_install_folders() {
    return {from_utf8(R"(C:\Riot Games\League of Legends)"), from_utf8(R"(D:\Riot Games\League of Legends)"),
            from_utf8(R"(C:\Program Files\Riot Games\League of Legends)")};
}

std::vector<std::filesystem::path> lockfile_candidates(const std::optional<std::string>& environment_path,
                                                       std::span<const std::filesystem::path> install_folders) {
    std::vector<std::filesystem::path> candidates;
    if (environment_path) candidates.push_back(from_utf8(*environment_path));
    for (const auto& folder : install_folders) candidates.push_back(folder / "lockfile");
    return candidates;
}

std::optional<lcu_credentials> find_lcu_credentials(std::span<const std::filesystem::path> candidates) {
    for (const auto& candidate : candidates) {
        const auto text = read_utf8_file(candidate, lockfile_size_limit);
        if (!text) continue;
        if (auto credentials = parse_lockfile(*text)) return credentials;
    }
    return std::nullopt;
}

}  // namespace rarezaru::commands
