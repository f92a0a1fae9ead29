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
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The script marks when it ran; nothing else happens on the page.
static const char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
    "<body><script>performance.mark('floor:first-script');</script></body></html>";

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
    for (int i = 1; i + 1 < argc; i++) {
        if (g_strcmp0(argv[i], "--page") == 0) page_file = argv[i + 1];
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
    if (page_file) {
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
    return 0;
}
