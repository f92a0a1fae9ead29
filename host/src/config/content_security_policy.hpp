#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::config {

// The origin ("scheme://host" or "scheme://host:port", lower case) of an absolute http or https
// URL, or nothing when the URL has no such origin. Anything that is not a plain host name, IPv4
// or bracketed IPv6 address is refused, so the result can be placed in a policy unquoted.
std::optional<std::string> web_origin(std::string_view url);

// The document's content security policy. The static-data service is the only other origin the
// page may load images from or fetch from; scripts, styles and fonts come from the app itself.
// The bridge is a script message handler, not a network endpoint, so no IPC origin is listed.
std::string content_security_policy(std::string_view static_data_origin);

}  // namespace rarezaru::config
