#pragma once

#include "shell/embedded_assets.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace rarezaru::shell::gtk {

inline constexpr const char* app_scheme = "rarezaru";
// Everything the app loads lives under this one origin.
inline constexpr const char* app_origin = "rarezaru://localhost";

// Registers the app scheme on `context` as secure and CORS-enabled (a local scheme would stop the
// page's scripts) and serves the embedded assets from memory under it. `server` must outlive the context.
void serve_assets(WebKitWebContext* context, const asset_server& server);

// True when `uri` is under the app origin.
bool is_app_uri(const char* uri);

}  // namespace rarezaru::shell::gtk
