/*
 * Connects a WebDriver session to the app's existing view and window in builds that define
 * RAREZARU_AUTOMATION, and compiles to stubs otherwise. When a session starts, it is told the
 * app's name and version, then given the one existing view whenever it asks for one. A close from
 * that view destroys the window, which ends the main loop.
 */
#include "shell/linux/automation.hpp"

#ifdef RAREZARU_AUTOMATION
#include "config/settings.hpp"
#include "platform/platform.hpp"

#include <cstdio>
#endif

namespace rarezaru::shell::gtk::automation {

#ifdef RAREZARU_AUTOMATION
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned micro = 0;
    const std::string version(settings::version);
    // Parts that do not parse stay 0: "1.4" gives 1.4.0, and "2.3.1-beta" gives 2.3.1.
    std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "rarezaru");
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor), static_cast<guint64>(micro));
    // Must happen within this signal: once the session is fully created, WebKit ignores the
    // information.
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

void on_view_close(WebKitWebView*, gpointer window) { static_cast<main_window*>(window)->destroy(); }

}  // namespace

// WebKitWebDriver names its inspector server to the browser it launches.
bool launched_by_webdriver() { return platform::environment_variable("WEBKIT_INSPECTOR_SERVER").has_value(); }

// The handlers hold bare pointers, so `view` and `window` must outlive any signal that can reach
// them.
void allow(WebKitWebContext* context, WebKitWebView* view, main_window& window) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &window);
}

#else

bool launched_by_webdriver() { return false; }

// Empty, so the caller needs no conditional of its own.
void allow(WebKitWebContext*, WebKitWebView*, main_window&) {}

#endif

}  // namespace rarezaru::shell::gtk::automation
