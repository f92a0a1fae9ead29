#pragma once

#include "shell/bridge.hpp"
#include "shell/windows/asset_responses.hpp"
#include "shell/windows/webview2.hpp"

#include <nlohmann/json.hpp>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Everything the backend decides about its one web view, kept apart from the window and the
// message loop so that it runs the same against the runtime and against a test's fakes.
namespace rarezaru::shell::windows {

// What the view offers beyond showing the page. A release build offers none of these: the page is
// the whole interface, and the browser's own menus, keys and tools would only get in its way.
struct view_settings {
    bool dev_tools = false;
    bool default_context_menus = false;
    bool browser_accelerator_keys = false;
};
view_settings settings_for_this_build();

// Applies `wanted` and the settings every build shares: scripts and web messages on, no status
// bar, no zoom control, no host objects. Browser keys are a later interface's setting; a runtime
// without it keeps its default.
HRESULT apply_settings(webview2::ICoreWebView2Settings* settings, const view_settings& wanted);

// Runs work on the UI thread; safe from any thread (a ui_queue's post, or a test's own queue).
using post_to_ui = std::function<void(std::function<void()>)>;

// The host's way to the page: messages handed over from any thread reach the view's top document
// on the UI thread through PostWebMessageAsString while the view is attached.
class page_link : public std::enable_shared_from_this<page_link> {
public:
    explicit page_link(post_to_ui post) : post_{std::move(post)} {}

    // UI thread. Detached, the link drops what it is given (the loop has ended).
    void attach(webview2::ICoreWebView2* view);
    void detach();

    enum class audience {
        app_document,  // replies and events: delivered only while the top document is the app's
        any_document,  // the fixed refusal of a call from a document that is not the app's
    };
    // Safe from any thread. The link is always owned by a shared_ptr: the work posted keeps it.
    void send(std::wstring message, audience to);

private:
    void deliver(const std::wstring& message, audience to);

    post_to_ui post_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2> view_;
};

// Sends `payload` to the page's listener on `channel` (runtime::emit); safe from any thread.
void send_event(page_link& link, std::uint64_t channel, const nlohmann::json& payload);

// The refusal of a call from any document but the app's own top document.
std::string foreign_sender_text();

// The failure a process of the web view ends the app with; nothing for the failures the runtime
// recovers from by itself (an unresponsive page, a helper process started again).
std::optional<std::string> process_failure_description(webview2::process_failed_kind kind);

// Everything the app's view needs, on `view`, created in `environment`:
// - the settings;
// - the page's bridge script, run at the start of every document (it installs itself only in the
//   app's top document);
// - the embedded assets served under the app origin, and nothing else served;
// - navigation, of the view and of every frame, only to navigation_allowed() addresses;
// - no new windows and no downloads;
// - the bridge: a message of the top document whose source is an app address, under the cap, goes
//   to `calls`; its answer returns through `link`;
// - `failed` called with the description when a process of the view fails for good.
// `server`, `calls` and `failed` must outlive the view. UI thread.
struct view_wiring {
    const asset_server& server;
    bridge& calls;
    std::shared_ptr<page_link> link;
    std::function<void(std::string)> failed;
    view_settings settings;
};
HRESULT set_up_web_view(webview2::ICoreWebView2* view, webview2::ICoreWebView2Environment* environment, const view_wiring& wiring);

// The handlers set_up_web_view registers, each on its own for the tests to call with fake
// arguments as the runtime would.
HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
HRESULT on_new_window_requested(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
HRESULT on_download_starting(webview2::ICoreWebView2DownloadStartingEventArgs* args);
HRESULT on_web_resource_requested(webview2::ICoreWebView2WebResourceRequestedEventArgs* args,
                                  webview2::ICoreWebView2Environment* environment, const asset_server& server);
HRESULT on_web_message_received(webview2::ICoreWebView2WebMessageReceivedEventArgs* args, bridge& calls,
                                const std::shared_ptr<page_link>& link);

}  // namespace rarezaru::shell::windows
