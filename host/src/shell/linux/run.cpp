// The GTK 3 + WebKitGTK 4.1 backend of the shell: app_builder::run.
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "shell/bridge.hpp"
#include "shell/linux/asset_scheme.hpp"
#include "shell/linux/automation.hpp"
#include "shell/linux/gobject_ptr.hpp"
#include "shell/linux/main_window.hpp"
#include "shell/linux/sandbox_probe.hpp"
#include "shell/linux/script_bridge.hpp"
#include "shell/linux/ui_thread.hpp"
#include "shell/shell.hpp"
#include "shell/task_pool.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <future>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace rarezaru::shell {
namespace {

using gtk::gobject_ptr;

// Command calls wait on the network for at most a few seconds each; four workers serve the
// page's one poll at a time with room to spare, and the queue bounds what a runaway page can pile up.
constexpr std::size_t worker_count = 4;
constexpr std::size_t max_queued_tasks = 64;

// The web process's own memory (its anonymous pages) the pressure thresholds are fractions of.
constexpr unsigned web_process_memory_limit_mb = 100;

class gtk_runtime final : public runtime {
public:
    bool spawn(std::function<void()> task) override { return pool_.submit(std::move(task)); }

    void emit(std::uint64_t channel, const nlohmann::json& payload) override {
        auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        gtk::post_to_ui([this, channel, text = std::move(text)] {
            if (view_) gtk::deliver_event(view_, channel, text);
        });
    }

    void exit(int status) override {
        exit_status_ = status;
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    void restart() override {
        restart_ = true;
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    void attach(WebKitWebView* view) { view_ = view; }
    // Called once the loop has ended: no event reaches the page any more, running tasks finish.
    void stop() {
        view_ = nullptr;
        pool_.shutdown();
    }
    [[nodiscard]] int exit_status() const { return exit_status_; }
    [[nodiscard]] bool restart_requested() const { return restart_; }
    void fail(std::string description) {
        failure_ = std::move(description);
        if (gtk_main_level() > 0) gtk_main_quit();
    }
    [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }

private:
    task_pool pool_{worker_count, max_queued_tasks};
    WebKitWebView* view_ = nullptr;
    int exit_status_ = 0;
    bool restart_ = false;
    std::optional<std::string> failure_;
};

// The page runs for a few milliseconds each second, never long enough for JavaScriptCore's
// optimising compilers to pay back what they cost: following a game they kept compiling the same
// poll code in the background, for about 8 MB more of the web process and a point more of a core
// than its first compiler alone. They are turned off for the web process (which inherits this
// environment) unless the user set them. The first compiler stays: without it the page takes
// noticeably longer to its first view.
void keep_first_script_compiler_only() {
    g_setenv("JSC_useDFGJIT", "false", FALSE);
    g_setenv("JSC_useFTLJIT", "false", FALSE);
}

// glibc gives each thread that allocates an arena of its own (up to eight per core), and each keeps
// what it once held. A poll a second needs none of that: one arena for the host and, through the
// environment, for the web view's processes measured about 2.6 MB less at the same processor time.
void share_one_allocation_arena() {
    mallopt(M_ARENA_MAX, 1);
    g_setenv("MALLOC_ARENA_MAX", "1", FALSE);
}

// The sandbox program WebKit starts the web process with; a test build may stand in another.
std::string sandbox_probe_program(const shell_overrides& overrides) { return overrides.sandbox_program.value_or("/usr/bin/bwrap"); }

// RAREZARU_WEB_SANDBOX=off runs the web process without its sandbox, for systems that cannot make
// its namespaces; a user's own choice, said on every start.
bool web_sandbox_wanted() { return platform::environment_variable("RAREZARU_WEB_SANDBOX") != "off"; }

// Web storage (the catalogue cache) persists in the program's own data and cache folders.
gobject_ptr<WebKitWebContext> make_web_context(const platform::app_folders& folders, bool sandboxed) {
    const std::string data = folders.data.string();
    const std::string cache = folders.cache.string();
    auto manager = gobject_ptr<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    // The default cache model stays: following a game, the document-viewer model measured about
    // 3.5 MB more of the web process's own memory and a point more of a core, not less.
    // Left to itself, the web process measures its memory against a share of the machine's, far
    // above what one small document needs, and keeps whatever it has freed. Against 100 MB it
    // gives freed memory and unused caches back above 33 MB of its own and releases more above
    // 50 MB, checking every 30 s (the default thresholds and interval); it is never killed for its size.
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, web_process_memory_limit_mb);
    auto context = gobject_ptr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), "memory-pressure-settings", pressure, nullptr)));
    webkit_memory_pressure_settings_free(pressure);
    // The web process, which runs the page and parses whatever the network sends it, runs inside
    // bubblewrap: its own namespaces, no network of its own, and only the files WebKit binds in.
    // This must happen before the first web process starts.
    webkit_web_context_set_sandbox_enabled(context.get(), sandboxed ? TRUE : FALSE);
    return context;
}

// The page's address: the document, with what the page must know of how it was started (the
// sample game; a page running without its sandbox, which it then warns of in the window, since a
// start from the menu shows no standard error).
std::string document_address(const application_context& context, bool sandboxed) {
    std::string query = context.document_query;
    if (!sandboxed) query += query.empty() ? "sandbox=off" : "&sandbox=off";
    std::string address = std::string(gtk::app_origin) + std::string(context.window.document);
    if (!query.empty()) address += "?" + query;
    return address;
}

// A request to end (SIGTERM from the session or a service manager, SIGINT from a terminal) ends
// the program as closing its window does: the main loop returns, a download in progress is cut
// short and its file removed, rather than the process dying wherever it was.
gboolean on_end_signal(gpointer host) {
    static_cast<gtk_runtime*>(host)->exit(EXIT_SUCCESS);
    return G_SOURCE_CONTINUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        // The view stays on the app's origin; frames may be blank or inline documents, nothing else.
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool allowed = gtk::is_app_uri(uri) || g_strcmp0(uri, "about:blank") == 0 || g_strcmp0(uri, "about:srcdoc") == 0;
        if (allowed) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer host) {
    static_cast<gtk_runtime*>(host)->fail(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                              ? "the web view's process ran out of memory"
                                              : "the web view's process crashed");
}

gobject_ptr<WebKitWebView> make_web_view(WebKitWebContext* context, WebKitUserContentManager* content) {
    const auto settings = gobject_ptr<WebKitSettings>::adopt(webkit_settings_new_with_settings("enable-developer-extras", FALSE,
                                                                 "javascript-can-open-windows-automatically", FALSE,
                                                                 "allow-file-access-from-file-urls", FALSE,
                                                                 "allow-universal-access-from-file-urls", FALSE,
                                                                 // No history to go back to, so no page kept for it.
                                                                 "enable-page-cache", FALSE,
                                                                 // Flat views that change once a second at most: drawn
                                                                 // on the processor, they leave the graphics driver,
                                                                 // its memory and the GPU to the game.
                                                                 "hardware-acceleration-policy",
                                                                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr));
    const gboolean automated = gtk::automation::launched_by_webdriver() ? TRUE : FALSE;
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                              "settings", settings.get(), "is-controlled-by-automation", automated, nullptr));
    // A new widget's reference is floating; sink it so this reference is ours beside the window's.
    return gobject_ptr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
}

}  // namespace

run_outcome app_builder::run(const application_context& context) {
    const platform::launch current = platform::current_launch();
    const bool sandboxed = web_sandbox_wanted();
    if (!sandboxed) std::fputs("rarezaru: RAREZARU_WEB_SANDBOX=off: the page runs without its sandbox\n", stderr);
    // Before any other thread starts: the environment is not safe to change beside them.
    keep_first_script_compiler_only();
    share_one_allocation_arena();
    // Making the namespaces takes tens of milliseconds; the probe runs while the display opens.
    const std::string probe_program = sandbox_probe_program(context.overrides);
    auto sandbox_probe = std::async(std::launch::async, [sandboxed, probe_program]() -> std::optional<std::string> {
        return sandboxed ? gtk::sandbox_unavailable(probe_program) : std::nullopt;
    });
    g_set_prgname("rarezaru");
    const auto storage = platform::user_app_folders();
    if (!storage) return {EXIT_FAILURE, "cannot find the user's home folder for the program's data"};
    // Made before the display is opened, so that the graphics drivers find their cache folder too.
    platform::prepare_app_folders(*storage);
    if (!gtk_init_check(nullptr, nullptr)) return {EXIT_FAILURE, "cannot open the display"};
    gtk::adopt_ui_thread();
    if (context.overrides.forced_failure) return {EXIT_FAILURE, context.overrides.forced_failure};
    const std::string title(context.window.title);
    g_set_application_name(title.c_str());

    if (const auto cause = sandbox_probe.get()) return {EXIT_FAILURE, gtk::sandbox_unavailable_message(*cause)};

    gtk_runtime host;
    const asset_server assets{context.assets, context.content_security_policy};
    auto web_context = make_web_context(*storage, sandboxed);
    gtk::serve_assets(web_context.get(), assets);

    auto content = gobject_ptr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    auto view = make_web_view(web_context.get(), content.get());
    gtk::main_window window{context.window, view.get()};
    window.set_icon(context.window_icon_png);
    const auto window_service = make_window_service(window);
    std::vector<service*> services{window_service.get()};
    for (const auto& registered : services_) services.push_back(registered.get());
    bridge calls{std::move(services), host, context.read_request};
    gtk::install_script_bridge(view.get(), content.get(), calls);
    host.attach(view.get());

    g_signal_connect(view.get(), "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view.get(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), &host);
    gtk::automation::allow(web_context.get(), view.get(), window);

    const std::string document = document_address(context, sandboxed);
    webkit_web_view_load_uri(view.get(), document.c_str());
    if (context.window.visible) window.present();
    const guint end_on_term = g_unix_signal_add(SIGTERM, on_end_signal, &host);
    const guint end_on_interrupt = g_unix_signal_add(SIGINT, on_end_signal, &host);
    gtk_main();
    g_source_remove(end_on_term);
    g_source_remove(end_on_interrupt);

    // The window goes first: stopping waits for calls still in flight (up to their time limits),
    // and a closed or restarting program should not stay on screen meanwhile. The services cut
    // their long work short first, so an update download does not hold the exit.
    window.destroy();
    for (const auto& registered : services_) registered->stop();
    host.stop();
    if (host.failure()) return {EXIT_FAILURE, host.failure()};
    if (host.restart_requested()) {
        if (auto error = platform::start_again(current)) return {EXIT_FAILURE, std::move(error)};
    }
    return {host.exit_status(), std::nullopt};
}

}  // namespace rarezaru::shell
