#include "shell/windows/asset_responses.hpp"

#include "platform/system_text_windows.hpp"
#include "shell/windows/app_origin.hpp"

namespace rarezaru::shell::windows {
namespace {

asset_response respond(const asset_server& server, int status, std::wstring reason, std::string_view mime_type, std::string body) {
    // The type and the policy are the program's own ASCII text, never the request's.
    const std::string lines = "Content-Type: " + std::string(mime_type) +
                              "\r\nX-Content-Type-Options: nosniff\r\nContent-Security-Policy: " + server.content_security_policy;
    return {status, std::move(reason), platform::windows::wide_from_utf8(lines).value_or(L""), std::move(body)};
}

constexpr std::string_view plain_text = "text/plain; charset=utf-8";

}  // namespace

std::optional<asset_response> answer_asset_request(const asset_server& server, std::wstring_view method, std::wstring_view uri) {
    if (!is_app_uri(uri)) return std::nullopt;
    if (method != L"GET") return respond(server, 405, L"Method Not Allowed", plain_text, "method not allowed");
    // Asset paths are ASCII; a path that is not valid UTF-16 names no asset.
    const auto path = platform::windows::utf8_from_wide(app_path(uri));
    if (const auto* asset = path ? find_asset(server.assets, *path) : nullptr) {
        if (auto bytes = unpack(*asset)) return respond(server, 200, L"OK", asset->mime_type, std::move(*bytes));
        return respond(server, 500, L"Internal Server Error", plain_text, "damaged asset");
    }
    return respond(server, 404, L"Not Found", plain_text, "not found");
}

}  // namespace rarezaru::shell::windows
