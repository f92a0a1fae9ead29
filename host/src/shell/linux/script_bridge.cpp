#include "shell/linux/script_bridge.hpp"

#include "shell/linux/asset_scheme.hpp"
#include "shell/linux/gobject_ptr.hpp"
#include "shell/linux/injected_scripts.hpp"
#include "shell/linux/ui_thread.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <utility>

namespace rarezaru::shell::gtk {
namespace {

// The WebKit reply and its script context travel to the UI thread together; they are used and
// released only there, since neither WebKit nor JavaScriptCore may be touched from a worker.
struct pending_answer {
    WebKitScriptMessageReply* reply;
    gobject_ptr<JSCContext> context;
    bool ok;
    std::string text;
};

gboolean answer_on_ui_thread(gpointer data) {
    auto& pending = *static_cast<pending_answer*>(data);
    if (pending.ok) {
        // The value travels as its JSON text; the page parses it, so any JSON value arrives exactly.
        GBytes* text = g_bytes_new_static(pending.text.data(), pending.text.size());
        const auto value = gobject_ptr<JSCValue>::adopt(jsc_value_new_string_from_bytes(pending.context.get(), text));
        g_bytes_unref(text);
        webkit_script_message_reply_return_value(pending.reply, value.get());
    } else {
        webkit_script_message_reply_return_error_message(pending.reply, pending.text.c_str());
    }
    return G_SOURCE_REMOVE;
}

void release_pending(gpointer data) {
    auto* pending = static_cast<pending_answer*>(data);
    webkit_script_message_reply_unref(pending->reply);
    delete pending;
}

class script_reply_channel final : public reply_channel {
public:
    script_reply_channel(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_{webkit_script_message_reply_ref(reply)}, context_{gobject_ptr<JSCContext>::share(context)} {}
    script_reply_channel(const script_reply_channel&) = delete;
    script_reply_channel& operator=(const script_reply_channel&) = delete;
    // shell::reply delivers exactly once before it lets go of its channel, so nothing is left here.
    ~script_reply_channel() override = default;

    void deliver(bool ok, std::string text) override {
        auto* pending = new pending_answer{std::exchange(reply_, nullptr), std::move(context_), ok, std::move(text)};
        // On the UI thread this answers at once; from a worker it queues the answer for the main
        // loop, which is the only thread that may touch WebKit (even after the loop has ended).
        if (on_ui_thread()) {
            answer_on_ui_thread(pending);
            release_pending(pending);
        } else {
            g_idle_add_full(G_PRIORITY_DEFAULT, answer_on_ui_thread, pending, release_pending);
        }
    }

private:
    WebKitScriptMessageReply* reply_;
    gobject_ptr<JSCContext> context_;
};

// The host's end of the bridge for one view. WebKit does not say which frame sent a script message,
// but only the relay can send one (the handler lives in the bridge's own world, and the relay is
// injected into the top frame of the app's documents only), so the sender is the view's top
// document. Which document that is, the UI process knows from its own record of each committed
// load; that record, not anything the page says, decides whether a call is heard. The messages of a
// document arrive in order with the commit of the next one, so a call sent before the view moved on
// is judged by the document that sent it.
struct bridge_endpoint {
    bridge* target;
    bool app_document_committed = false;
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    static_cast<bridge_endpoint*>(data)->app_document_committed = is_app_uri(webkit_web_view_get_uri(view));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* webkit_reply, gpointer data) {
    const auto& endpoint = *static_cast<const bridge_endpoint*>(data);
    auto& target = *endpoint.target;
    const reply answer{std::make_unique<script_reply_channel>(webkit_reply, jsc_value_get_context(message))};
    if (!endpoint.app_document_committed) {
        // Refused before the message is even read.
        answer.reject(foreign_sender_text());
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        answer.reject(invalid_call_text());
        return TRUE;
    }
    // The text's length in UTF-16 units, read without copying the text out. Its UTF-8 form is never
    // shorter, so a request already over the cap here is refused before it is converted.
    const auto length = gobject_ptr<JSCValue>::adopt(jsc_value_object_get_property(message, "length"));
    if (!jsc_value_is_number(length.get()) || jsc_value_to_double(length.get()) > static_cast<double>(max_request_bytes)) {
        answer.reject(invalid_call_text());
        return TRUE;
    }
    g_autofree gchar* text = jsc_value_to_string(message);
    try {
        target.handle(text, answer);
    } catch (const std::exception&) {
        // An exception must not cross WebKit's C callback. The call's reply, if still unanswered,
        // rejects when it is dropped, so the page sees a failure and the host keeps running.
    }
    return TRUE;
}

void add_script(WebKitUserContentManager* content, WebKitUserScript* script) {
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

std::string foreign_sender_text() { return "the bridge answers only the application's own page"; }

void install_script_bridge(WebKitWebView* view, WebKitUserContentManager* content, bridge& target) {
    // Only the app's own documents get the bridge; any other top document (about:blank included)
    // has neither the page's end nor the relay.
    const std::string app_documents = std::string(app_origin) + "/*";
    const char* const allowed[] = {app_documents.c_str(), nullptr};
    add_script(content, webkit_user_script_new(page_bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
    add_script(content, webkit_user_script_new_for_world(relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world, allowed, nullptr));
    // The view holds the content manager, so the endpoint, owned by the manager, outlives both signals.
    auto* endpoint = new bridge_endpoint{&target};
    g_object_set_data_full(G_OBJECT(content), "rarezaru-bridge-endpoint", endpoint,
                           [](gpointer data) { delete static_cast<bridge_endpoint*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), endpoint);
    const std::string signal = std::string("script-message-with-reply-received::") + message_handler_name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), endpoint);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, message_handler_name, bridge_world);
}

void deliver_event(WebKitWebView* view, std::uint64_t channel, const std::string& payload_json) {
    // A JSON string literal is a JavaScript string literal, so the payload cannot break out of it.
    const std::string script = std::string(contract::name::relay_event) + "(" + std::to_string(channel) + ", " + nlohmann::json(payload_json).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), bridge_world, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace rarezaru::shell::gtk
