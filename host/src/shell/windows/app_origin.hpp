#pragma once

#include <string_view>

namespace rarezaru::shell::windows {

// Everything the app loads lives under this one origin. The web view never asks the network for
// it: the backend answers every request under it from the embedded assets (".localhost" would
// otherwise reach this machine's own loopback).
inline constexpr std::wstring_view app_origin = L"https://rarezaru.localhost";

// True when `uri` is under the app origin: the origin exactly, then the path. A longer host
// ("https://rarezaru.localhost.example/"), a port or user information is another origin.
bool is_app_uri(std::wstring_view uri);

// The path of an app URI, without its query or fragment ("/index.html" of
// "https://rarezaru.localhost/index.html?demo=1"); empty when `uri` is not an app URI.
std::wstring_view app_path(std::wstring_view uri);

// Where the view, or any frame in it, may go: the app's documents, and frames' blank and inline
// documents. Every other navigation is cancelled.
bool navigation_allowed(std::wstring_view uri);

}  // namespace rarezaru::shell::windows
