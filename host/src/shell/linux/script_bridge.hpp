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

// Injects the page's bridge object and the relay into the top frame of the app's documents, and
// routes every message of the handler to `target` with a reply that answers the page on the UI
// thread, as long as the view's committed top document is one of the app's; any other sender is
// refused with foreign_sender_text() before its message is read. `content` must be the view's
// content manager, and `target` must outlive it.
void install_script_bridge(WebKitWebView* view, WebKitUserContentManager* content, bridge& target);
std::string foreign_sender_text();

// Delivers `payload_json` to the page's listener on `channel`. UI thread only.
void deliver_event(WebKitWebView* view, std::uint64_t channel, const std::string& payload_json);

}  // namespace rarezaru::shell::gtk
