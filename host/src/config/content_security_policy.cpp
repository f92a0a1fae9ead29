/*
 * Reduces a URL to its bare origin and builds the policy text around such an origin. web_origin
 * cuts off the scheme, the authority and the port in turn, and checks each before joining them
 * again. content_security_policy pastes its argument in unchecked, so callers must pass an origin
 * that web_origin returned.
 */
#include "config/content_security_policy.hpp"

#include <algorithm>
#include <cctype>

namespace rarezaru::config {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for a negative char, which a
    // non-ASCII byte can be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_host_char(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }

bool is_valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // The size check refuses "[" and "[]", and keeps the range between the brackets below
        // valid.
        if (host.size() < 3 || host.back() != ']') return false;
        return std::all_of(host.begin() + 1, host.end() - 1, [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    }
    return std::all_of(host.begin(), host.end(), is_host_char);
}

bool is_valid_port(std::string_view port) {
    return !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::optional<std::string> web_origin(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") return std::nullopt;

    std::string_view authority = url.substr(scheme_end + 3);
    // Without a path, query or fragment the search gives npos, and substr keeps the whole rest.
    authority = authority.substr(0, authority.find_first_of("/?#"));

    std::string_view host = authority;
    std::string_view port;
    // For "[::1]:8080" the last colon has no ']' after it, so the port is "8080"; for "[::1]" it
    // has one, so the whole text stays the host.
    const auto port_colon = authority.rfind(':');
    // A colon inside brackets belongs to an IPv6 address, not to a port.
    if (port_colon != std::string_view::npos && authority.find(']', port_colon) == std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
        // A colon with nothing after it is refused here, so below an empty `port` means that none
        // was given.
        if (!is_valid_port(port)) return std::nullopt;
    }
    if (!is_valid_host(host)) return std::nullopt;

    std::string origin = scheme + "://" + lower(host);
    if (!port.empty()) origin.append(":").append(port);
    return origin;
}

std::string content_security_policy(std::string_view static_data_origin) {
    const std::string origin(static_data_origin);
    return "default-src 'self'; "
           "script-src 'self'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' " + origin + " data:; "
           "connect-src 'self' " + origin + "; "
           "font-src 'self'; "
           // Neither falls back to default-src: without them an injected <base> could re-point the
           // page's relative script and module URLs, and a form could post the page's data anywhere.
           "base-uri 'none'; "
           "form-action 'none'";
}

}  // namespace rarezaru::config
