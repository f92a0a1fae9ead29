#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The bridge's messages between the page's script and the host, over the web view's one string
// channel (chrome.webview.postMessage one way, PostWebMessageAsString the other).
namespace rarezaru::shell::windows {

// A call from the page: "ID:REQUEST", the call's number in decimal (at most 15 digits, so the page
// reads it back exactly), a colon, then the request's JSON text as the page wrote it. The number
// comes first so that a call refused unread can still be answered.
struct call_message {
    std::uint64_t id;
    std::wstring_view request;
};

// The call in `message`, or nothing when it does not start with a call number and a colon.
std::optional<call_message> read_call_message(std::wstring_view message);

// The host's answers, in the shape the page's script reads: a header line of JSON, then for a
// success the value's JSON text as the bridge produced it (JSON text holds no raw line break).
//   reply:  {"id":ID,"ok":true}\nVALUE   or   {"id":ID,"ok":false,"error":"TEXT"}
//   event:  {"channel":CHANNEL}\nPAYLOAD
std::string reply_message(std::uint64_t id, bool ok, std::string_view text);
std::string event_message(std::uint64_t channel, std::string_view payload_json);

}  // namespace rarezaru::shell::windows
