#include "shell/windows/asset_responses.hpp"

#include "platform/system_text_windows.hpp"
#include "shell/windows/app_origin.hpp"

namespace rarezaru::shell::windows {
namespace {

asset_response respond(const asset_server& server, asset_answer answer) {
    // The type and the policy are the program's own ASCII text, never the request's.
    std::string lines;
    for (const auto& [name, value] : asset_answer_headers(answer, server.content_security_policy)) {
        if (!lines.empty()) lines += "\r\n";
        lines.append(name).append(": ").append(value);
    }
    return {answer.status, platform::windows::wide_from_utf8(answer.reason).value_or(L""),
            platform::windows::wide_from_utf8(lines).value_or(L""), std::move(answer.body)};
}

}  // namespace

std::optional<asset_response> answer_asset_request(const asset_server& server, std::wstring_view method, std::wstring_view uri) {
    if (!is_app_uri(uri)) return std::nullopt;
    if (method != L"GET") return respond(server, plain_text_answer(405, "Method Not Allowed", "method not allowed"));
    // Asset paths are ASCII; a path that is not valid UTF-16 names no asset.
    const auto path = platform::windows::utf8_from_wide(app_path(uri));
    return respond(server, path ? answer_asset_path(server.assets, *path) : plain_text_answer(404, "Not Found", "not found"));
}

}  // namespace rarezaru::shell::windows
