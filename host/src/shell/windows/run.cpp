// The Win32 + WebView2 backend of the shell: app_builder::run.
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "platform/system_text_windows.hpp"
#include "shell/bridge.hpp"
#include "shell/shell.hpp"
#include "shell/task_pool.hpp"
#include "shell/windows/app_origin.hpp"
#include "shell/windows/com_callback.hpp"
#include "shell/windows/loader.hpp"
#include "shell/windows/running_marker.hpp"
#include "shell/windows/startup_failure.hpp"
#include "shell/windows/ui_queue.hpp"
#include "shell/windows/web_view.hpp"
#include "shell/windows/window/main_window.hpp"

#include <objbase.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rarezaru::shell {
namespace {

using Microsoft::WRL::ComPtr;
using namespace webview2;

// Command calls wait on the network for at most a few seconds each; four workers serve the
// page's one poll at a time with room to spare, and the queue bounds what a runaway page can pile up.
constexpr std::size_t worker_count = 4;
constexpr std::size_t max_queued_tasks = 64;

class win32_runtime final : public runtime {
public:
    explicit win32_runtime(std::shared_ptr<windows::page_link> link) : link_{std::move(link)} {}

    bool spawn(std::function<void()> task) override { return pool_.submit(std::move(task)); }
    void emit(std::uint64_t channel, const nlohmann::json& payload) override { windows::send_event(*link_, channel, payload); }
    void exit(int status) override {
        exit_status_ = status;
        end_loop();
    }
    void restart() override {
        restart_ = true;
        end_loop();
    }

    // UI thread: ends the message loop, once; what ended it is recorded beside.
    void end_loop() {
        if (ended_) return;
        ended_ = true;
        ::PostQuitMessage(0);
    }
    void fail(std::string description) {
        if (!failure_) failure_ = std::move(description);
        end_loop();
    }
    // Called once the loop has ended: running tasks finish, queued ones are dropped.
    void stop() { pool_.shutdown(); }

    [[nodiscard]] int exit_status() const { return exit_status_; }
    [[nodiscard]] bool restart_requested() const { return restart_; }
    [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }

private:
    std::shared_ptr<windows::page_link> link_;
    task_pool pool_{worker_count, max_queued_tasks};
    int exit_status_ = 0;
    bool restart_ = false;
    bool ended_ = false;
    std::optional<std::string> failure_;
};

// Without the web view nothing can show, and a program started from the Start menu has no
// console: the user sees the box, the caller the description.
run_outcome fail_to_start(windows::startup_failure_kind kind, std::string description) {
    // A quit message still queued (the loop was ended, or never ran) would close the box at once.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    windows::show_startup_failure(kind, description);
    return {EXIT_FAILURE, std::move(description)};
}

// The page's address: the document under the app origin, with what the page must know of how it
// was started.
std::wstring document_address(const application_context& context) {
    std::string address(context.window.document);
    if (!context.document_query.empty()) address += "?" + context.document_query;
    return std::wstring(windows::app_origin) + platform::windows::wide_from_utf8(address).value_or(L"/");
}

// The view once the runtime has made it, and why it could not when it could not.
struct view_parts {
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    std::optional<std::string> start_failure;
};

// The COM apartment the web view needs, for the length of run().
class com_apartment {
public:
    com_apartment() : result_{::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)} {}
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    ~com_apartment() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    [[nodiscard]] HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace

run_outcome app_builder::run(const application_context& context) {
    windows::hold_running_marker();
    const platform::launch current = platform::current_launch();
    // The window follows each monitor's DPI itself; a manifest that says so already wins.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const auto executable = platform::executable_path();
    auto loaded = windows::load_webview2(executable ? executable->parent_path() : std::filesystem::path());
    if (auto* failure = std::get_if<std::string>(&loaded)) return fail_to_start(windows::startup_failure_kind::loader_missing, std::move(*failure));
    const auto create_environment = std::get<create_environment_function>(loaded);

    const auto storage = platform::user_app_folders();
    if (!storage) return {EXIT_FAILURE, "cannot find the user's folder for the program's data"};
    platform::prepare_app_folders(*storage);
    const com_apartment apartment;
    if (const HRESULT com = apartment.result(); FAILED(com)) {
        return {EXIT_FAILURE, "cannot start COM: " + platform::windows::error_text(static_cast<unsigned long>(com))};
    }
    if (context.overrides.forced_failure) return {EXIT_FAILURE, context.overrides.forced_failure};

    auto made = windows::main_window::create(context.window);
    if (auto* failure = std::get_if<std::string>(&made)) return {EXIT_FAILURE, std::move(*failure)};
    std::unique_ptr<windows::main_window> window = std::move(std::get<std::unique_ptr<windows::main_window>>(made));

    windows::ui_queue queue;
    auto link = std::make_shared<windows::page_link>([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    win32_runtime host{link};
    const asset_server assets{context.assets, context.content_security_policy};
    const auto window_service = make_window_service(*window);
    std::vector<service*> services{window_service.get()};
    for (const auto& registered : services_) services.push_back(registered.get());
    bridge calls{std::move(services), host, context.read_request};
    view_parts parts;
    // The runtime may still complete a request once the way out has begun (the window closed
    // before the view was ready); its handlers then do nothing, and touch nothing of run()'s.
    const auto running = std::make_shared<bool>(true);

    // The way out, once: the window goes first, since stopping waits for calls still in flight (up
    // to their time limits) and a closed or restarting program should not stay on screen
    // meanwhile; the services cut their long work short first, so an update download does not
    // hold the exit.
    const auto finish = [&] {
        if (!*running) return;
        *running = false;
        link->detach();
        if (parts.controller) parts.controller->Close();
        parts.view.Reset();
        parts.controller.Reset();
        parts.environment.Reset();
        window.reset();
        for (const auto& registered : services_) registered->stop();
        host.stop();
    };
    // The session ending (sign-out, shutdown) may end the process as soon as the system is told
    // the program is ready: it ends as closing the window does, before answering.
    queue.on_session_end([&] {
        host.end_loop();
        finish();
    });
    const auto start_failed = [&](std::string description) {
        if (!parts.start_failure) parts.start_failure = std::move(description);
        host.end_loop();
    };

    window->set_events({
        .content_changed =
            [&parts](const RECT& content) {
                if (parts.controller) parts.controller->put_Bounds(content);
            },
        .moved =
            [&parts] {
                if (parts.controller) parts.controller->NotifyParentWindowPositionChanged();
            },
        .visibility_changed =
            [&parts](bool visible) {
                if (parts.controller) parts.controller->put_IsVisible(visible ? TRUE : FALSE);
            },
        .focused =
            [&parts] {
                if (parts.controller) parts.controller->MoveFocus(move_focus_programmatic);
            },
        // Closed by the user, the page or the system: the program ends with the status it has.
        .destroyed = [&host] { host.end_loop(); },
    });
    window->show();

    const windows::view_wiring wiring{assets, calls, link,
                                      [&host](std::string description) { host.fail(std::move(description)); },
                                      windows::settings_for_this_build()};
    const std::wstring document = document_address(context);
    const auto on_controller = [&, running](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        if (!*running) return S_OK;
        if (FAILED(result) || !controller) {
            start_failed(windows::runtime_failure_description(FAILED(result) ? result : E_FAIL));
            return S_OK;
        }
        // Closed before the view was ready: nothing left to show it in.
        if (!window->is_open()) return S_OK;
        parts.controller = controller;
        HRESULT step = controller->get_CoreWebView2(parts.view.GetAddressOf());
        if (SUCCEEDED(step) && !parts.view) step = E_NOINTERFACE;
        if (SUCCEEDED(step)) step = windows::set_up_web_view(parts.view.Get(), parts.environment.Get(), wiring);
        if (FAILED(step)) {
            start_failed("the web view cannot be set up: " + platform::windows::error_text(static_cast<unsigned long>(step)));
            return S_OK;
        }
        controller->put_Bounds(window->content_bounds());
        controller->put_IsVisible(TRUE);
        // The window may have taken the focus before the view was there to be given it.
        if (::GetFocus() == window->handle()) controller->MoveFocus(move_focus_programmatic);
        if (FAILED(step = parts.view->Navigate(document.c_str()))) {
            start_failed("the web view cannot open the page: " + platform::windows::error_text(static_cast<unsigned long>(step)));
        }
        return S_OK;
    };
    const auto on_environment = [&, running](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (!*running) return S_OK;
        if (FAILED(result) || !environment) {
            start_failed(windows::runtime_failure_description(FAILED(result) ? result : E_FAIL));
            return S_OK;
        }
        if (!window->is_open()) return S_OK;
        parts.environment = environment;
        const HRESULT asked = windows::with_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            std::function<HRESULT(HRESULT, ICoreWebView2Controller*)>(on_controller),
            [&](auto* handler) { return environment->CreateCoreWebView2Controller(window->handle(), handler); });
        if (FAILED(asked)) start_failed(windows::runtime_failure_description(asked));
        return S_OK;
    };

    // The web view keeps its data (local storage, its caches) in the program's own data folder.
    const std::wstring user_data = (storage->data / L"WebView2").native();
    const HRESULT started = windows::with_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        std::function<HRESULT(HRESULT, ICoreWebView2Environment*)>(on_environment),
        [&](auto* handler) { return create_environment(nullptr, user_data.c_str(), nullptr, handler); });
    if (FAILED(started)) start_failed(windows::runtime_failure_description(started));

    MSG message;
    while (!parts.start_failure && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    finish();

    if (parts.start_failure) return fail_to_start(windows::startup_failure_kind::runtime_unavailable, std::move(*parts.start_failure));
    if (host.failure()) return {EXIT_FAILURE, host.failure()};
    if (host.restart_requested()) {
        if (auto error = platform::start_again(current)) return {EXIT_FAILURE, std::move(error)};
    }
    return {host.exit_status(), std::nullopt};
}

}  // namespace rarezaru::shell
