#pragma once

#include "shell/embedded_assets.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::shell::windows {

// One answer to a request under the app origin, before it becomes the web view's response object.
struct asset_response {
    int status = 200;
    std::wstring reason;
    // The response's header lines, "Name: value" separated by CRLF, as the web view takes them.
    std::wstring headers;
    std::string body;
};

// The answer to `method` on `uri`: a GET of a bundled path is the asset with its type; any other
// path is 404 and any other method 405. Every answer says nosniff and carries the page's policy.
// Nothing for a URI outside the app origin: the backend serves nothing else.
std::optional<asset_response> answer_asset_request(const asset_server& server, std::wstring_view method, std::wstring_view uri);

}  // namespace rarezaru::shell::windows
