#pragma once

#include "shell/bridge.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

namespace rarezaru::shell::gtk {

// The script world that holds the host's message handler and the relay. Page scripts never run in it.
inline constexpr const char* bridge_world = "rarezaru-bridge";
inline constexpr const char* message_handler_name = "rarezaru";

// Injects the page's bridge object and the relay into the top frame, and routes every message of
// the handler to `target` with a reply that answers the page on the UI thread. `target` must
// outlive the content manager.
void install_script_bridge(WebKitUserContentManager* content, bridge& target);

// Delivers `payload_json` to the page's listener on `channel`. UI thread only.
void deliver_event(WebKitWebView* view, std::uint64_t channel, const std::string& payload_json);

}  // namespace rarezaru::shell::gtk
