#pragma once

#include "contract/bridge.hpp"
#include "shell/bridge.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

namespace rarezaru::shell::gtk {

// The script world that holds the host's message handler and the relay. Page scripts never run in it.
// The contract's names are string literals, so their data is terminated for WebKit's C interface.
inline constexpr const char* bridge_world = contract::name::script_world.data();
inline constexpr const char* message_handler_name = contract::name::message_handler.data();

// Injects the page's bridge object and the relay into the top frame, and routes every message of
// the handler to `target` with a reply that answers the page on the UI thread. `target` must
// outlive the content manager.
void install_script_bridge(WebKitUserContentManager* content, bridge& target);

// Delivers `payload_json` to the page's listener on `channel`. UI thread only.
void deliver_event(WebKitWebView* view, std::uint64_t channel, const std::string& payload_json);

}  // namespace rarezaru::shell::gtk
