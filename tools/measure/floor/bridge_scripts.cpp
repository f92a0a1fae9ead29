// The app's own bridge scripts and contract names, for the floor's bridge page: the floor is C,
// these are the host's C++ constants, so the floor carries its answers through the very scripts
// and script world the app's page uses.
#include "contract/bridge.hpp"
#include "shell/linux/injected_scripts.hpp"

extern "C" {
const char* floor_page_bridge_script(void) { return rarezaru::shell::gtk::page_bridge_script; }
const char* floor_relay_script(void) { return rarezaru::shell::gtk::relay_script; }
const char* floor_script_world(void) { return rarezaru::contract::name::script_world.data(); }
const char* floor_message_handler(void) { return rarezaru::contract::name::message_handler.data(); }
const char* floor_page_bridge_name(void) { return rarezaru::contract::name::page_bridge.data(); }
}
