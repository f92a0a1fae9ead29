// app_builder::run whole, with a stand-in loader beside the test program and this program
// playing the runtime with fakes: the start, a page's calls through the real bridge, task pool and
// UI thread, the ways the app ends, and each way the runtime can fail to start.
#include "fakes.hpp"
#include "message_box_watch.hpp"
#include "test_bundle.hpp"

#include "commands/json_text.hpp"
#include "platform/system_text_windows.hpp"
#include "shell/shell.hpp"
#include "shell/windows/startup_failure.hpp"
#include "shell/windows/ui_queue.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::test::windows {
namespace {

// The runtime this program plays for one run(): what the loader's entry point and the completion
// of the environment answer, and the objects it hands out.
struct played_runtime {
    // Returned straight from the entry point; a failure here means no completion is ever
    // scheduled.
    HRESULT entry_result = S_OK;
    // Delivered later, through the completion handler, after the entry point has already
    // succeeded.
    HRESULT environment_result = S_OK;
    fake_web_view view;
    fake_controller controller{&view};
    fake_environment environment;
    std::wstring user_data_folder;
    // Holds a reference to the handler between the entry point's return and the timer that
    // completes it.
    ComPtr<wv::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> pending;

    // Without a controller the fake environment answers E_NOTIMPL when asked to make one.
    played_runtime() { environment.controller = &controller; }
};

// The loader's entry point and the timer callback take no context of the test's, so they find the
// runtime here. It must be set before run() is called, and only one runtime can be played at a
// time.
played_runtime* playing = nullptr;

// The environment's completion arrives later, through the message loop, as the runtime's does.
void CALLBACK complete_environment(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    // Moving the handler out leaves pending empty and drops the reference when this callback
    // returns.
    auto handler = std::move(playing->pending);
    const bool made = SUCCEEDED(playing->environment_result);
    handler->Invoke(playing->environment_result, made ? &playing->environment : nullptr);
}

}  // namespace
}  // namespace rarezaru::test::windows

// What the stand-in loader's entry point calls.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE rarezaru_test_create_environment(
    PCWSTR, PCWSTR user_data_folder, rarezaru::shell::webview2::ICoreWebView2EnvironmentOptions*,
    rarezaru::shell::webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    using rarezaru::test::windows::playing;
    // Noted before any failure is returned, so the folder is known even for a start that fails.
    playing->user_data_folder = user_data_folder ? user_data_folder : L"";
    if (FAILED(playing->entry_result)) return playing->entry_result;
    // The ComPtr takes its own reference, which keeps the handler alive once this call has
    // returned.
    playing->pending = handler;
    ::SetTimer(nullptr, 0, 0, rarezaru::test::windows::complete_environment);
    return S_OK;
}

namespace rarezaru::test::windows {
namespace {

// The query is the document_query that context() sets; the two must change together.
const std::wstring app_document = L"https://rarezaru.localhost/index.html?demo=1";

// Each test gets a new fixture, and so its own runtime, builder and list of stops. The constructor
// publishes the runtime before a test body can call run().
struct played_run : testing::Test {
    played_run() { playing = &runtime; }
    ~played_run() override { playing = nullptr; }

    // The page at the app's document sends `message`, as the top document does.
    void page_sends(const std::wstring& message) {
        // The arguments live on this stack frame and last only for the Invoke below, which runs
        // the backend's handler on the calling thread.
        fake_web_message_args args{app_document, message};
        runtime.view.web_message_received.at(0)->Invoke(&runtime.view, &args);
    }

    // Registers a command service that answers from a worker and a process service that ends the
    // app, then blocks in the builder until the app is over. Each service notes its name in stops
    // when told to stop.
    shell::run_outcome run() {
        builder.register_service(std::make_unique<shell::service>(shell::service{
            config::bridge_scope::command,
            {{contract::command::read_meta,
              [](const shell::service_call& call, shell::runtime& host) {
                  // The task captures its own copy of the answer, because call is only a reference
                  // to the handler's argument and the task runs on another thread.
                  shell::run_as_task(host, call.answer, [answer = call.answer] { answer.resolve_json_text("{\"from\":\"worker\"}"); });
              }}},
            [this] { stops.push_back("command"); },
        }));
        builder.register_service(std::make_unique<shell::service>(shell::service{
            config::bridge_scope::process,
            {{contract::process::exit,
              [](const shell::service_call& call, shell::runtime& host) {
                  call.answer.resolve(nullptr);
                  // A call without a code exits with 0; the page in the first test sends 3.
                  host.exit(call.args.value("code", 0));
              }}},
            [this] { stops.push_back("process"); },
        }));
        return builder.run(context());
    }

    shell::application_context context() const {
        shell::application_context made;
        made.window = config::main_window;
        made.assets = table;
        made.content_security_policy = policy;
        made.document_query = "demo=1";
        made.read_request = commands::unordered_json_value_of;
        return made;
    }

    // Declared before the builder, so it is destroyed after it.
    played_runtime runtime;
    std::vector<shell::packed_asset> table = packed_bundle();
    shell::app_builder builder;
    std::vector<std::string> stops;
};

// Navigation makes the page send call 1, a worker answers it, and the posted reply makes the page
// send call 2, which exits with 3. Each step is triggered by the one before, so the test needs no
// sleeps.
TEST_F(played_run, opens_the_document_answers_a_call_from_a_worker_and_ends_when_the_page_says) {
    std::vector<posted_message> replies;
    runtime.view.on_navigate = [this] { page_sends(L"1:{\"scope\":\"command\",\"name\":\"read_meta\",\"args\":{}}"); };
    runtime.view.on_post = [this, &replies] {
        replies.push_back(runtime.view.posted.back());
        // Only the first reply sends the exit call; otherwise a reply to the exit call itself
        // would send another.
        if (replies.size() == 1) page_sends(L"2:{\"scope\":\"process\",\"name\":\"exit\",\"args\":{\"code\":3}}");
    };
    // Started before run(), which would block on an error box until something pressed OK.
    message_box_watch watch;
    const shell::run_outcome outcome = run();

    EXPECT_EQ(outcome.exit_status, 3);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_FALSE(watch.stop().shown);
    // The view, in the program's own data folder, on the window, over its content, with the page.
    EXPECT_TRUE(runtime.user_data_folder.ends_with(L"\\Rarezaru\\WebView2")) << std::string(runtime.user_data_folder.begin(), runtime.user_data_folder.end());
    EXPECT_NE(runtime.environment.parent, nullptr);
    ASSERT_FALSE(runtime.controller.bounds.empty());
    EXPECT_GT(runtime.controller.bounds[0].right - runtime.controller.bounds[0].left, 0);
    EXPECT_GT(runtime.controller.bounds[0].bottom - runtime.controller.bounds[0].top, 0);
    EXPECT_TRUE(runtime.controller.visible);
    EXPECT_EQ(runtime.view.navigated, std::vector<std::wstring>{app_document});
    EXPECT_FALSE(runtime.view.settings.values.at("AreDevToolsEnabled"));
    // The call's answer came back on this thread, the UI thread, though a worker made it.
    ASSERT_FALSE(replies.empty());
    // The 1 before the colon in the page's message comes back as the id; the worker's JSON follows
    // on a second line, as it was given.
    EXPECT_EQ(replies[0].text, L"{\"id\":1,\"ok\":true}\n{\"from\":\"worker\"}");
    EXPECT_EQ(replies[0].thread, std::this_thread::get_id());
    // On the way out: the view closed, the window gone, every service told to stop.
    EXPECT_EQ(runtime.controller.closed, 1);
    EXPECT_FALSE(::IsWindow(runtime.environment.parent));
    // Services stop in the order they were registered.
    EXPECT_EQ(stops, (std::vector<std::string>{"command", "process"}));
}

TEST_F(played_run, closing_the_window_ends_the_app_with_success) {
    // Posted rather than sent, so the window handles the close from the message loop after
    // Navigate has returned.
    runtime.view.on_navigate = [this] { ::PostMessageW(runtime.environment.parent, WM_CLOSE, 0, 0); };
    const shell::run_outcome outcome = run();
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(runtime.controller.closed, 1);
    EXPECT_EQ(stops.size(), 2u);
}

TEST_F(played_run, the_view_follows_the_windows_content_as_it_resizes) {
    // Filled in while the window still exists; after run() it is gone and could not be measured.
    RECT resized{};
    runtime.view.on_navigate = [this, &resized] {
        const HWND window = runtime.environment.parent;
        ::SetWindowPos(window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(window, &resized);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    };
    run();
    // At least one placement at the start and one after the resize.
    ASSERT_GE(runtime.controller.bounds.size(), 2u);
    const RECT& first = runtime.controller.bounds.front();
    const RECT& last = runtime.controller.bounds.back();
    EXPECT_NE(last.right - last.left, first.right - first.left);
    // Inside the new client area, which the resize border frames.
    EXPECT_GE(last.left, resized.left);
    EXPECT_LE(last.right, resized.right);
    EXPECT_GE(last.top, resized.top);
    EXPECT_LE(last.bottom, resized.bottom);
}

TEST_F(played_run, the_end_of_the_session_finishes_the_way_out_before_the_system_is_answered) {
    // A value no count of closes can have, so the check below fails if the lambda never gets this
    // far.
    int closed_when_answered = -1;
    std::size_t stops_when_answered = 0;
    runtime.view.on_navigate = [&] {
        // Found by class alone, since a null title matches any window.
        const HWND hidden = ::FindWindowW(shell::windows::ui_queue::window_class, nullptr);
        ASSERT_NE(hidden, nullptr);
        ::SendMessageW(hidden, WM_ENDSESSION, TRUE, 0);
        // SendMessageW returns only once the window procedure has handled the message, so these
        // two values show what was finished by the time the system got its answer.
        closed_when_answered = runtime.controller.closed;
        stops_when_answered = stops.size();
    };
    const shell::run_outcome outcome = run();
    EXPECT_EQ(closed_when_answered, 1);
    EXPECT_EQ(stops_when_answered, 2u);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.error, std::nullopt);
    // Still one close and two stops after run() returns: the way out is not gone through twice.
    EXPECT_EQ(runtime.controller.closed, 1);
    EXPECT_EQ(stops.size(), 2u);
}

TEST_F(played_run, a_crashed_page_process_ends_the_app_with_its_description_and_no_box) {
    runtime.view.on_navigate = [this] {
        fake_process_failed_args args{wv::process_failed_render_process_exited};
        // Raised while Navigate is still on the stack, so the backend has to take the failure in
        // the middle of its own call.
        runtime.view.process_failed.at(0)->Invoke(&runtime.view, &args);
    };
    message_box_watch watch;
    const shell::run_outcome outcome = run();
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.error, "the web view's process crashed");
    EXPECT_FALSE(watch.stop().shown);
    EXPECT_EQ(runtime.controller.closed, 1);
}

// One row per stage of the start. Stages left out default to S_OK, so a row names codes only up to
// the one that fails.
struct start_failure_case {
    const char* what;
    HRESULT entry = S_OK;
    HRESULT environment = S_OK;
    HRESULT controller = S_OK;
};

TEST_F(played_run, a_runtime_that_is_missing_or_cannot_start_shows_the_box_with_the_systems_text) {
    const start_failure_case cases[] = {
        {"no runtime installed", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"the data folder refused", S_OK, E_ACCESSDENIED},
        {"the view not made", S_OK, S_OK, E_FAIL},
    };
    for (const auto& failure : cases) {
        // A new runtime for each row, so nothing recorded in one attempt shows up in the next.
        played_runtime attempt;
        playing = &attempt;
        attempt.entry_result = failure.entry;
        attempt.environment_result = failure.environment;
        attempt.environment.controller_result = failure.controller;
        // The first failing stage in start order. In the second row the entry is S_OK and the
        // environment E_ACCESSDENIED, so the cause is E_ACCESSDENIED and the controller is not
        // considered.
        const HRESULT cause = FAILED(failure.entry) ? failure.entry : FAILED(failure.environment) ? failure.environment : failure.controller;
        const std::string description = shell::windows::runtime_failure_description(cause);

        message_box_watch watch;
        // The fixture's builder is left alone; this one has no services, as the start fails before
        // a page could call any.
        shell::app_builder fresh;
        const shell::run_outcome outcome = fresh.run(context());
        const seen_box box = watch.stop();

        EXPECT_EQ(outcome.exit_status, 1) << failure.what;
        EXPECT_EQ(outcome.error, description) << failure.what;
        EXPECT_TRUE(box.shown) << failure.what;
        // The watch joins the text of every static control in the box, so only the end is
        // compared.
        EXPECT_TRUE(box.text.ends_with(L"error while running rarezaru: " + wide_text(description))) << failure.what;
        // The marker has to be held while the box is still up, not just until the start fails.
        EXPECT_TRUE(box.marker_held) << failure.what;
        EXPECT_TRUE(attempt.view.navigated.empty()) << failure.what;
    }
    // The last attempt has been destroyed, so the pointer goes back to the fixture's runtime
    // instead of dangling.
    playing = &runtime;
}

}  // namespace
}  // namespace rarezaru::test::windows
