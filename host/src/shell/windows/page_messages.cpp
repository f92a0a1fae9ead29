/*
 * Parses the page's numbered calls and frames the host's replies and events, keeping every header
 * on one line so the first line break ends it.
 */
#include "shell/windows/page_messages.hpp"

#include <nlohmann/json.hpp>

namespace rarezaru::shell::windows {
namespace {

constexpr std::size_t max_id_digits = 15;

// Invalid UTF-8 in an error text becomes U+FFFD here, where the default handler would throw.
std::string header_line(const nlohmann::ordered_json& header) {
    return header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<call_message> read_call_message(std::wstring_view message) {
    std::uint64_t id = 0;
    std::size_t digits = 0;
    // Reads up to one digit past the limit, so a 16-digit number is refused below and the sum
    // cannot overflow.
    while (digits < message.size() && digits <= max_id_digits && message[digits] >= L'0' && message[digits] <= L'9') {
        id = id * 10 + static_cast<std::uint64_t>(message[digits] - L'0');
        ++digits;
    }
    if (digits == 0 || digits > max_id_digits || digits >= message.size() || message[digits] != L':') return std::nullopt;
    // "12:{}" gives id 12 and request "{}", a view into the caller's buffer that must not outlive
    // it.
    return call_message{id, message.substr(digits + 1)};
}

std::string reply_message(std::uint64_t id, bool ok, std::string_view text) {
    if (!ok) return header_line({{"id", id}, {"ok", false}, {"error", std::string(text)}});
    // The value is appended unparsed and unescaped, so it must already be JSON.
    return header_line({{"id", id}, {"ok", true}}) + "\n" + std::string(text);
}

std::string event_message(std::uint64_t channel, std::string_view payload_json) {
    return header_line({{"channel", channel}}) + "\n" + std::string(payload_json);
}

}  // namespace rarezaru::shell::windows
