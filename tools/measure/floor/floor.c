// The floor the app's resource figures are set against: the smallest program that does what the
// app's window must do. One GTK window of the app's default size holding one WebKitGTK web view,
// showing a page that runs one script (a page without script never starts the script engine, so
// an empty page would be a lower floor than any page that does work). It draws on the processor,
// as the app does: WebKit's GL compositing, left on, costs tens of MB that a floor must not carry
// when the app does not.
//
// When WebKitWebDriver launches it, it hands its one view to the automation session, so the
// measurement can read the page's own clock the same way for this program and for the app.
//
// With `--page FILE` it shows that document instead: the measurement gives it a still copy of the
// app's drawn view with a script that replays the view's own changes once a second (view-floor.js),
// which is what WebKit alone costs to show and redraw the app's view, without the app's scripts.
//
// With `--bridge FILE` it is the bridge floor: the page asks once a second, through the app's own
// bridge (its page end, its relay in the bridge's script world, a script message answered with a
// value), for the text of FILE (the live game's answer), and does nothing with what arrives. That
// is what a paused game cannot avoid: the answer carried into the page each second, with no request,
// no reading and no drawing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The app's bridge scripts and names (bridge_scripts.cpp).
const char* floor_page_bridge_script(void);
const char* floor_relay_script(void);
const char* floor_script_world(void);
const char* floor_message_handler(void);
const char* floor_page_bridge_name(void);

// The script marks when it ran; nothing else happens on the page.
static const char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
    "<body><script>performance.mark('floor:first-script');</script></body></html>";

// The bridge page: the same mark, then one call a second whose answer is dropped.
static const char bridge_page_format[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
    "<body><script>performance.mark('floor:first-script');"
    "const bridge = window['%s'];"
    "setInterval(() => { bridge.call('live_get').then(() => {}, () => {}); }, 1000);"
    "</script></body></html>";

// The bridge's documents get an address of their own (the app's get its scheme's): WebKit injects
// user scripts into no about:blank document.
static const char bridge_page_uri[] = "http://floor.invalid/";

static gboolean on_bridge_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply, gpointer answer) {
    (void)content;
    // Answered as the app's host answers: the value's JSON text made a JavaScriptCore string.
    JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), (GBytes*)answer);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

static void install_bridge(WebKitUserContentManager* content, GBytes* answer) {
    WebKitUserScript* page_end = webkit_user_script_new(floor_page_bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, page_end);
    webkit_user_script_unref(page_end);
    WebKitUserScript* relay = webkit_user_script_new_for_world(floor_relay_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, floor_script_world(), NULL, NULL);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    gchar* signal = g_strconcat("script-message-with-reply-received::", floor_message_handler(), NULL);
    g_signal_connect(content, signal, G_CALLBACK(on_bridge_message), answer);
    g_free(signal);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, floor_message_handler(), floor_script_world());
}

static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer view) {
    (void)session;
    return WEBKIT_WEB_VIEW(view);
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer view) {
    (void)context;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "floor");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

static void on_view_close(WebKitWebView* view, gpointer window) {
    (void)view;
    gtk_widget_destroy(GTK_WIDGET(window));
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const char* page_file = NULL;
    const char* answer_file = NULL;
    for (int i = 1; i + 1 < argc; i++) {
        if (g_strcmp0(argv[i], "--page") == 0) page_file = argv[i + 1];
        if (g_strcmp0(argv[i], "--bridge") == 0) answer_file = argv[i + 1];
    }
    GBytes* answer = NULL;
    if (answer_file) {
        gchar* text = NULL;
        gsize length = 0;
        GError* error = NULL;
        if (!g_file_get_contents(answer_file, &text, &length, &error)) {
            g_printerr("floor: %s\n", error->message);
            return 1;
        }
        answer = g_bytes_new_take(text, length);
    }
    const gboolean automated = g_getenv("WEBKIT_INSPECTOR_SERVER") != NULL;
    WebKitWebContext* context = webkit_web_context_get_default();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "is-controlled-by-automation", automated, NULL));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    if (automated) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
        g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
    }
    if (answer) {
        install_bridge(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)), answer);
        gchar* bridge_page = g_strdup_printf(bridge_page_format, floor_page_bridge_name());
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), bridge_page, bridge_page_uri);
        g_free(bridge_page);
    } else if (page_file) {
        gchar* absolute = g_canonicalize_filename(page_file, NULL);
        gchar* uri = g_filename_to_uri(absolute, NULL, NULL);
        if (!uri) {
            g_printerr("floor: cannot name %s as a file address\n", absolute);
            return 1;
        }
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
        g_free(uri);
        g_free(absolute);
    } else {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
    }
    gtk_widget_show_all(window);
    gtk_main();
    if (answer) g_bytes_unref(answer);
    return 0;
}
