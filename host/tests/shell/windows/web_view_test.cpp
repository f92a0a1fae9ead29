// The backend's decisions about its web view, made by its real handlers against fakes of the
// runtime's objects: what the view is set up with, what it serves, where it may go, and which
// messages reach the bridge.
#include "fakes.hpp"
#include "test_bundle.hpp"
#include "test_doubles.hpp"

#include "commands/json_text.hpp"
#include "platform/system_text_windows.hpp"
#include "shell/windows/injected_script.hpp"
#include "shell/windows/ui_queue.hpp"
#include "shell/windows/web_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::test::windows {
namespace {

using shell::windows::page_link;
using shell::windows::view_settings;

// A view set up as run() sets it up, with the bridge over recording services. Work for the UI
// thread waits in `ui_work` until the test runs it, unless a test gives the link a real queue.
struct wired_view : testing::Test {
    // With `false` the fake view has no download event, which is how `older_runtime_view` below
    // uses it.
    explicit wired_view(bool download_interface = true) : view{download_interface} {}

    // Runs before each test body, so the handlers are already registered when a test invokes them
    // with `at(0)`. If the set-up fails, the body does not run at all.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(set_up()); }

    // Kept apart from SetUp so that a test can put another object in `link` and set the view up
    // again with it. The failure callback only notes the description in `failures`, so a test can
    // go on after a reported failure.
    HRESULT set_up() {
        return shell::windows::set_up_web_view(
            &view, &environment, {server, calls, link, [this](std::string why) { failures.push_back(std::move(why)); }, {}});
    }

    // Each piece of work leaves the queue before it runs, because it may post more work to the
    // same deque. The loop goes on until that later work has run too.
    void run_ui_work() {
        while (!ui_work.empty()) {
            auto work = std::move(ui_work.front());
            ui_work.pop_front();
            work();
        }
    }

    // Knows one command, `read_meta`, and answers it at once with a fixed result. The handler
    // notes the call in `commands_called`, so an empty list there shows that a call was refused
    // before it got to the service.
    std::unique_ptr<shell::service> recording_commands() {
        auto service = std::make_unique<shell::service>(shell::service{config::bridge_scope::command, {}});
        service->handlers.emplace(contract::command::read_meta, [this](const shell::service_call& call, shell::runtime&) {
            commands_called.push_back(call.operation);
            call.answer.resolve(nlohmann::ordered_json{{"patch", "14.1"}});
        });
        return service;
    }

    // Sends `message` as the top document at `source` would, and runs the UI thread's work.
    std::vector<std::wstring> send(const std::optional<std::wstring>& source, const std::optional<std::wstring>& message) {
        fake_web_message_args args{source, message};
        EXPECT_HRESULT_SUCCEEDED(view.web_message_received.at(0)->Invoke(&view, &args));
        // The answer is posted to the view by work that waits in `ui_work`, so the queue has to
        // run before `posted` is read. Clearing `posted` afterwards makes the next call return its
        // own answers alone.
        run_ui_work();
        std::vector<std::wstring> texts;
        for (const auto& posted : view.posted) texts.push_back(posted.text);
        view.posted.clear();
        return texts;
    }

    fake_web_view view;
    fake_environment environment;
    // The order of these members matters, since they are initialised from top to bottom: `server`
    // is built from `table`, `window_service` from `window`, and `calls` from both services and
    // `host`. `commands_called` may come after the service that writes to it, because the handler
    // touches it only when a call arrives.
    std::vector<shell::packed_asset> table = packed_bundle();
    shell::asset_server server{table, policy};
    manual_runtime host;
    recording_window window;
    std::unique_ptr<shell::service> command_service = recording_commands();
    std::unique_ptr<shell::service> window_service = shell::make_window_service(window);
    // Counts how often the bridge hands a request's text to the JSON reader. A count that stays at
    // 0 shows that a request was turned away before it was parsed.
    int requests_read = 0;
    shell::bridge calls{{command_service.get(), window_service.get()}, host, [this](std::string_view text) {
                            ++requests_read;
                            return commands::unordered_json_value_of(text);
                        }};
    // A plain deque without a lock, so it suits only answers made on the test's own thread. The
    // test that answers from a worker gives the link a `ui_queue` instead.
    std::deque<std::function<void()>> ui_work;
    std::shared_ptr<page_link> link =
        std::make_shared<page_link>([this](std::function<void()> work) { ui_work.push_back(std::move(work)); });
    std::vector<std::string> commands_called;
    std::vector<std::string> failures;
};

// --- Settings -----------------------------------------------------------------------------------

TEST(windows_view_settings, a_release_build_leaves_the_page_without_the_browsers_menus_keys_and_tools) {
    fake_settings settings;
    ASSERT_HRESULT_SUCCEEDED(shell::windows::apply_settings(&settings, view_settings{}));
    // The maps are compared whole, so an extra setting fails the test just as a missing or a wrong
    // one does.
    const std::map<std::string, bool> expected{
        {"IsScriptEnabled", true},
        {"IsWebMessageEnabled", true},
        {"IsStatusBarEnabled", false},
        {"IsZoomControlEnabled", false},
        {"AreHostObjectsAllowed", false},
        {"AreDevToolsEnabled", false},
        {"AreDefaultContextMenusEnabled", false},
        {"AreBrowserAcceleratorKeysEnabled", false},
    };
    EXPECT_EQ(settings.values, expected);
#ifndef RAREZARU_AUTOMATION
    // The check above applies default values by hand; this one asks what the build itself chooses.
    // It is left out when RAREZARU_AUTOMATION is defined, so the test says nothing about the three
    // switches in such a build.
    const view_settings built = shell::windows::settings_for_this_build();
    EXPECT_FALSE(built.dev_tools || built.default_context_menus || built.browser_accelerator_keys);
#endif
}

TEST(windows_view_settings, a_runtime_without_the_browser_keys_setting_still_takes_the_others) {
    // `false` takes the browser keys setting away from the fake. The lack of it must neither fail
    // the call nor keep the remaining settings from being written.
    fake_settings settings{false};
    ASSERT_HRESULT_SUCCEEDED(shell::windows::apply_settings(&settings, view_settings{}));
    EXPECT_FALSE(settings.values.contains("AreBrowserAcceleratorKeysEnabled"));
    EXPECT_FALSE(settings.values.at("AreDevToolsEnabled"));
    EXPECT_FALSE(settings.values.at("AreDefaultContextMenusEnabled"));
}

TEST_F(wired_view, is_set_up_with_the_release_settings_the_bridge_script_and_the_app_origin_filter) {
    // SetUp has already done the work; from here on the test only reads what the fakes recorded.
    EXPECT_FALSE(view.settings.values.at("AreDevToolsEnabled"));
    EXPECT_FALSE(view.settings.values.at("AreBrowserAcceleratorKeysEnabled"));
    // One script, for every document the view creates: it decides itself where it installs.
    EXPECT_EQ(view.scripts, std::vector<std::wstring>{shell::windows::page_bridge_script});
    ASSERT_EQ(view.filters.size(), 1u);
    // The slash before the star closes the host name, so an address with a longer host or with a
    // port added does not match the filter.
    EXPECT_EQ(view.filters[0].first, L"https://rarezaru.localhost/*");
    EXPECT_EQ(view.filters[0].second, wv::web_resource_context_all);
    // Every refusal has its handler, once.
    EXPECT_EQ(view.navigation_starting.size(), 1u);
    EXPECT_EQ(view.frame_navigation_starting.size(), 1u);
    EXPECT_EQ(view.new_window_requested.size(), 1u);
    EXPECT_EQ(view.download_starting.size(), 1u);
    EXPECT_EQ(view.web_resource_requested.size(), 1u);
    EXPECT_EQ(view.web_message_received.size(), 1u);
    EXPECT_EQ(view.process_failed.size(), 1u);
    // The bridge hears the top document only: no frame's events, its messages among them.
    EXPECT_EQ(view.frame_subscriptions, 0);
}

// The script's own behaviour runs in page_bridge_test.mjs; here, that the script the view gets
// starts with its guard.
TEST(windows_bridge_script, checks_for_the_apps_top_document_before_it_does_anything) {
    const std::wstring script = shell::windows::page_bridge_script;
    const auto guard =
        script.find(L"if (window !== window.top || window.location.origin !== 'https://rarezaru.localhost') return;");
    ASSERT_NE(guard, std::wstring::npos);
    // Before the guard: the comment lines and the opening of the function, nothing that runs.
    std::wstring code;
    // Goes through the script line by line up to the guard. On the guard's own line the next
    // newline lies beyond the guard, or there is none; `std::min` then cuts the text at the guard,
    // and the step past `end` finishes the loop.
    for (std::size_t line = 0; line < guard;) {
        const std::size_t end = std::min(script.find(L'\n', line), guard);
        const std::wstring text = script.substr(line, end - line);
        if (!text.starts_with(L"//")) code += text;
        line = end + 1;
    }
    // The lines are joined without their newlines: the opening `(() => {`, the indented `'use
    // strict';`, and the two spaces that stand before the guard on its own line.
    EXPECT_EQ(code, L"(() => {  'use strict';  ");
}

// --- Navigation, new windows, downloads ---------------------------------------------------------

struct navigation_case {
    // Without a value the fake event has no address to give, and the navigation must then be
    // cancelled.
    std::optional<std::wstring> uri;
    bool allowed;
};

TEST_F(wired_view, lets_the_view_and_its_frames_go_only_to_the_app_and_to_blank_documents) {
    const navigation_case cases[] = {
        {L"https://rarezaru.localhost/index.html", true},
        {L"https://rarezaru.localhost/index.html?demo=1", true},
        {L"https://rarezaru.localhost/", true},
        {L"about:blank", true},
        {L"about:srcdoc", true},
        {L"https://example.com/", false},
        {L"https://rarezaru.localhost.example.com/index.html", false},
        {L"https://rarezaru.localhost:8443/index.html", false},
        {L"https://rarezaru.localhost@example.com/", false},
        {L"http://rarezaru.localhost/index.html", false},
        {L"https://rarezaru.localhost", false},
        {L"file:///C:/Windows/win.ini", false},
        {L"javascript:alert(1)", false},
        {L"data:text/html,<p>hi</p>", false},
        {L"about:blank#frame", false},
        {L"ABOUT:BLANK", false},
        {std::nullopt, false},
    };
    for (const auto& [uri, allowed] : cases) {
        // The view and its frames announce navigations through separate events, so each address
        // goes through both handlers and has to get the same decision from both.
        for (auto* handlers : {&view.navigation_starting, &view.frame_navigation_starting}) {
            fake_navigation_args args{uri};
            ASSERT_HRESULT_SUCCEEDED(handlers->at(0)->Invoke(&view, &args));
            // Narrowing character by character is enough for a failure label, since these
            // addresses are all ASCII.
            EXPECT_EQ(args.cancelled, !allowed) << (uri ? std::string(uri->begin(), uri->end()) : "(no address)")
                                                << (handlers == &view.navigation_starting ? " (view)" : " (frame)");
        }
    }
}

TEST_F(wired_view, opens_no_window_and_cancels_every_download) {
    fake_new_window_args window_args;
    ASSERT_HRESULT_SUCCEEDED(view.new_window_requested.at(0)->Invoke(&view, &window_args));
    // Marking the request as handled is what keeps the runtime from opening a window of its own.
    EXPECT_TRUE(window_args.handled);

    fake_download_args download_args;
    ASSERT_HRESULT_SUCCEEDED(view.download_starting.at(0)->Invoke(&view, &download_args));
    // Cancelling stops the download itself; marking it handled as well keeps the runtime's
    // download dialog from appearing.
    EXPECT_TRUE(download_args.cancelled);
    EXPECT_TRUE(download_args.handled);
}

// The same fixture over a view without the download event. Its SetUp already asserts that the
// set-up succeeds.
struct older_runtime_view : wired_view {
    older_runtime_view() : wired_view{false} {}
};

TEST_F(older_runtime_view, without_the_download_event_is_set_up_all_the_same) {
    // Nothing could be registered for the missing event, but the message and navigation handlers
    // must be there as usual.
    EXPECT_TRUE(view.download_starting.empty());
    EXPECT_EQ(view.web_message_received.size(), 1u);
    EXPECT_EQ(view.navigation_starting.size(), 1u);
}

// --- Process failures ---------------------------------------------------------------------------

TEST_F(wired_view, ends_the_app_when_the_browser_or_the_page_process_is_gone_and_not_for_what_recovers) {
    // A kind without a description must report nothing, so that the app keeps running. A kind the
    // backend has no name for, like the bare 6, belongs to that group too.
    const std::pair<wv::process_failed_kind, std::optional<std::string>> cases[] = {
        {wv::process_failed_browser_process_exited, "the web view's browser process ended"},
        {wv::process_failed_render_process_exited, "the web view's process crashed"},
        {wv::process_failed_render_process_unresponsive, std::nullopt},
        {wv::process_failed_frame_render_process_exited, std::nullopt},
        {static_cast<wv::process_failed_kind>(6), std::nullopt},  // the GPU process, started again by the runtime
    };
    for (const auto& [kind, description] : cases) {
        // Emptied for each kind, so the comparison sees what this one event reported: a single
        // description or none.
        failures.clear();
        fake_process_failed_args args{kind};
        ASSERT_HRESULT_SUCCEEDED(view.process_failed.at(0)->Invoke(&view, &args));
        EXPECT_EQ(failures, description ? std::vector<std::string>{*description} : std::vector<std::string>{}) << kind;
    }
}

// --- Assets -------------------------------------------------------------------------------------

struct request_case {
    std::wstring method;
    std::wstring uri;
    int status;  // 0: left alone, not answered by the backend
    std::string content_type;
    std::string body;
};

TEST_F(wired_view, serves_the_bundle_under_the_app_origin_and_refuses_everything_else_there) {
    const std::string plain = "text/plain; charset=utf-8";
    // The query and the fragment are cut off, and the path is then matched as it stands. It is not
    // decoded, changed in case or resolved, so `/%69ndex.html`, `/INDEX.HTML` and `/../index.html`
    // are not found, and `/` does not stand for the index page. The method is matched as exactly:
    // `get` is not `GET`. The bodies expected are the unpacked contents, although the table holds
    // packed bytes.
    const request_case cases[] = {
        {L"GET", L"https://rarezaru.localhost/index.html", 200, bundle()[0].mime_type, bundle()[0].content},
        {L"GET", L"https://rarezaru.localhost/index.html?demo=1#top", 200, bundle()[0].mime_type, bundle()[0].content},
        {L"GET", L"https://rarezaru.localhost/app.js", 200, bundle()[1].mime_type, bundle()[1].content},
        {L"GET", L"https://rarezaru.localhost/style.css", 200, bundle()[2].mime_type, bundle()[2].content},
        {L"GET", L"https://rarezaru.localhost/", 404, plain, "not found"},
        {L"GET", L"https://rarezaru.localhost/missing.js", 404, plain, "not found"},
        {L"GET", L"https://rarezaru.localhost/index.html/", 404, plain, "not found"},
        {L"GET", L"https://rarezaru.localhost/INDEX.HTML", 404, plain, "not found"},
        {L"GET", L"https://rarezaru.localhost/../index.html", 404, plain, "not found"},
        {L"GET", L"https://rarezaru.localhost/%69ndex.html", 404, plain, "not found"},
        {L"POST", L"https://rarezaru.localhost/index.html", 405, plain, "method not allowed"},
        {L"HEAD", L"https://rarezaru.localhost/index.html", 405, plain, "method not allowed"},
        {L"get", L"https://rarezaru.localhost/index.html", 405, plain, "method not allowed"},
        {L"GET", L"https://example.com/index.html", 0, "", ""},
        {L"GET", L"https://rarezaru.localhost.example.com/index.html", 0, "", ""},
    };
    for (const auto& [method, uri, status, content_type, body] : cases) {
        const std::string label = std::string(method.begin(), method.end()) + " " + std::string(uri.begin(), uri.end());
        fake_resource_args args{uri, method};
        ASSERT_HRESULT_SUCCEEDED(view.web_resource_requested.at(0)->Invoke(&view, &args)) << label;
        // The handler is invoked directly, past the address filter, so it has to recognise a
        // foreign address itself. It then succeeds without setting a response, which leaves the
        // request to the runtime.
        if (status == 0) {
            EXPECT_EQ(args.given, nullptr) << label;
            continue;
        }
        ASSERT_NE(args.given, nullptr) << label;
        EXPECT_EQ(args.given->status, status) << label;
        EXPECT_EQ(args.given->body, body) << label;
        // The whole header text is compared, for refusals too: a 404 or 405 carries the same
        // nosniff and policy lines as a served file.
        const std::wstring expected_headers = L"Content-Type: " + wide_text(content_type) +
                                              L"\r\nX-Content-Type-Options: nosniff\r\nContent-Security-Policy: " +
                                              wide_text(policy);
        EXPECT_EQ(args.given->headers, expected_headers) << label;
    }
}

// --- The bridge ---------------------------------------------------------------------------------

const std::wstring app_document = L"https://rarezaru.localhost/index.html?demo=1";
// The request without its call number; the tests put the number and a colon in front, as in `7:`.
const std::wstring read_meta_call = LR"({"scope":"command","name":"read_meta","args":{}})";

TEST_F(wired_view, routes_a_call_of_the_apps_top_document_to_its_service_and_answers_under_its_number) {
    // The digits before the first colon come back as `id`. A successful answer has two lines: a
    // header, here `{"id":7,"ok":true}`, and then the result as the service gave it, here
    // `{"patch":"14.1"}`.
    EXPECT_EQ(send(app_document, L"7:" + read_meta_call),
              std::vector<std::wstring>{L"{\"id\":7,\"ok\":true}\n{\"patch\":\"14.1\"}"});
    EXPECT_EQ(commands_called, std::vector<std::string>{"read_meta"});

    // `minimize` has no result to give, so the second line is `null`. The call is accepted
    // although it has no `args`.
    EXPECT_EQ(send(app_document, LR"(8:{"scope":"window","name":"minimize"})"),
              std::vector<std::wstring>{L"{\"id\":8,\"ok\":true}\nnull"});
    EXPECT_EQ(window.operations, std::vector<std::string>{"minimize"});
}

TEST_F(wired_view, passes_the_bridges_own_refusals_back_as_the_calls_failure) {
    // Both requests have a readable number, so the failure can go back under it. The first is well
    // formed but names an unknown command; the second is no JSON at all. A failure has no second
    // line, since its error stands in the header.
    EXPECT_EQ(send(app_document, LR"(9:{"scope":"command","name":"rm_rf","args":{}})"),
              std::vector<std::wstring>{L"{\"id\":9,\"ok\":false,\"error\":\"command rm_rf not found\"}"});
    EXPECT_EQ(send(app_document, L"10:not json"),
              std::vector<std::wstring>{L"{\"id\":10,\"ok\":false,\"error\":\"invalid bridge call\"}"});
    EXPECT_TRUE(commands_called.empty());
}

TEST_F(wired_view, refuses_every_sender_but_the_apps_top_document_without_reading_its_request) {
    // These are mostly the near misses of the navigation test, with one difference: the view may
    // open `about:blank` and `about:srcdoc`, but a message from either of them is refused.
    const std::optional<std::wstring> senders[] = {
        L"about:blank",
        L"about:srcdoc",
        L"https://example.com/index.html",
        L"https://rarezaru.localhost.example.com/index.html",
        L"https://rarezaru.localhost:8443/index.html",
        L"http://rarezaru.localhost/index.html",
        L"https://rarezaru.localhost",
        L"",
        std::nullopt,
    };
    const std::wstring refusal = L"{\"id\":3,\"ok\":false,\"error\":\"the bridge answers only the application's own page\"}";
    for (const auto& sender : senders) {
        // The call number is still read, so the page gets its refusal under 3. Only the source of
        // the message changes here; the view's own address is left alone, which is why the refusal
        // can be posted at all.
        EXPECT_EQ(send(sender, L"3:" + read_meta_call), std::vector<std::wstring>{refusal})
            << (sender ? std::string(sender->begin(), sender->end()) : "(no source)");
    }
    EXPECT_EQ(requests_read, 0);
    EXPECT_TRUE(commands_called.empty());
}

TEST_F(wired_view, refuses_a_request_over_the_cap_before_converting_or_reading_it) {
    // Padded with spaces to exactly the cap, the call is read; one unit more and it is not.
    std::wstring at_cap = read_meta_call;
    // The cap counts the request alone: with `1:` in front the message is two units longer than
    // the cap and is still read. Spaces after a JSON value do not change its meaning, so the
    // padding leaves the call valid. The subtraction is unsigned and needs a cap no smaller than
    // the call.
    at_cap.append(shell::max_request_bytes - at_cap.size(), L' ');
    EXPECT_EQ(send(app_document, L"1:" + at_cap), std::vector<std::wstring>{L"{\"id\":1,\"ok\":true}\n{\"patch\":\"14.1\"}"});
    EXPECT_EQ(requests_read, 1);

    // A single added space takes the request over the cap, with everything else unchanged.
    EXPECT_EQ(send(app_document, L"2:" + at_cap + L" "),
              std::vector<std::wstring>{L"{\"id\":2,\"ok\":false,\"error\":\"invalid bridge call\"}"});
    // Not even valid UTF-16, a request over the cap is refused for its length alone.
    EXPECT_EQ(send(app_document, L"3:" + std::wstring(shell::max_request_bytes + 1, L'\xD800')),
              std::vector<std::wstring>{L"{\"id\":3,\"ok\":false,\"error\":\"invalid bridge call\"}"});
    // Still 1 from the call at the cap, so neither of the longer requests got as far as the JSON
    // reader.
    EXPECT_EQ(requests_read, 1);
    EXPECT_EQ(commands_called.size(), 1u);
}

TEST_F(wired_view, refuses_a_request_that_is_not_valid_text_and_drops_what_cannot_be_answered) {
    // `\xD800` is half of a surrogate pair and has no UTF-8 form. The number before it is
    // readable, so the call is answered, but its text never gets to the JSON reader.
    EXPECT_EQ(send(app_document, L"4:{\"scope\":\"command\",\"name\":\"read_meta\xD800\"}"),
              std::vector<std::wstring>{L"{\"id\":4,\"ok\":false,\"error\":\"invalid bridge call\"}"});
    // No call number, a number too long to read back exactly, or no text at all: nobody to answer.
    const std::optional<std::wstring> unanswerable[] = {
        read_meta_call,
        L":" + read_meta_call,
        L"12" + read_meta_call,
        L"1234567890123456:" + read_meta_call,
        L"-1:" + read_meta_call,
        L"",
        std::nullopt,
    };
    // The JSON has colons of its own, so finding a colon is not enough: what stands before the
    // first one has to be digits only. `{"scope"`, `12{"scope"`, `-1` and an empty text are not.
    // Such a message gets no reply, not even a refusal.
    for (const auto& message : unanswerable) EXPECT_TRUE(send(app_document, message).empty());
    EXPECT_EQ(requests_read, 0);
}

TEST_F(wired_view, answers_and_events_reach_only_the_apps_top_document) {
    fake_web_message_args args{app_document, L"5:" + read_meta_call};
    // The answer is made now; the top document changes before the UI thread sends it on.
    ASSERT_HRESULT_SUCCEEDED(view.web_message_received.at(0)->Invoke(&view, &args));
    // The answer to call 5 already waits in `ui_work`, and its sender was the right one. Only a
    // look at the view's address at the moment the work runs can still hold it back.
    view.source = L"about:blank";
    shell::windows::send_event(*link, 2, {{"received", 10}});
    run_ui_work();
    EXPECT_TRUE(view.posted.empty());

    // Back on the app's page, the new event is the only text to arrive: what was held back before
    // has been dropped, not kept for later.
    view.source = app_document;
    shell::windows::send_event(*link, 2, {{"received", 10}});
    run_ui_work();
    ASSERT_EQ(view.posted.size(), 1u);
    // An event has the same two lines as an answer, with `channel` in the header where an answer
    // has `id` and `ok`.
    EXPECT_EQ(view.posted[0].text, L"{\"channel\":2}\n{\"received\":10}");

    // Once the loop has ended the link is detached, and what is still on its way goes nowhere.
    view.posted.clear();
    // Sent while the link is still attached but run after it is detached, so the link's state has
    // to count when the work runs, not when it is queued.
    shell::windows::send_event(*link, 2, {{"received", 11}});
    link->detach();
    run_ui_work();
    EXPECT_TRUE(view.posted.empty());
}

// A message loop on the test's thread, for as long as `done` is false (or a guard of many seconds
// against a hang, after which the test fails on what it sees).
template <class Predicate>
void pump_messages_until(Predicate done) {
    // A steady clock, so that a change of the system time neither shortens nor stretches the
    // guard.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each round waits for a message for at most 50 ms, so `done` and the time limit are looked at
    // again even when no message comes.
    while (!done() && std::chrono::steady_clock::now() < give_up) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        // Takes out all waiting messages before the next wait, because MsgWaitForMultipleObjects
        // does not wake for messages that were already in the queue when it was last examined.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

TEST_F(wired_view, answers_a_call_finished_on_a_worker_through_the_ui_thread) {
    shell::windows::ui_queue queue;
    // The new link has to be in place before `set_up` runs again, since the handlers work with the
    // link they are given there.
    link = std::make_shared<page_link>([&queue](std::function<void()> work) { queue.post(std::move(work)); });
    // SetUp has registered a message handler tied to the first link. With that one removed,
    // `at(0)` below is the handler that uses the new link.
    view.web_message_received.clear();
    ASSERT_HRESULT_SUCCEEDED(set_up());

    std::vector<std::thread> workers;
    // Replaces the recording handler. It runs inside `Invoke` on the test's thread, so `workers`
    // needs no lock. The answer is copied into the worker, because `call` is only a reference and
    // may be gone before the thread gets to it.
    command_service->handlers[contract::command::read_meta] = [&workers](const shell::service_call& call, shell::runtime&) {
        workers.emplace_back([answer = call.answer] { answer.resolve_json_text("{\"from\":\"worker\"}"); });
    };
    fake_web_message_args args{app_document, L"6:" + read_meta_call};
    ASSERT_HRESULT_SUCCEEDED(view.web_message_received.at(0)->Invoke(&view, &args));
    shell::windows::send_event(*link, 1, {{"progress", 1}});
    // Once the worker has been joined, its answer has been given, yet this thread has not pumped
    // any messages. That makes the check below certain to catch a post made straight from the
    // worker.
    for (auto& worker : workers) worker.join();
    workers.clear();
    EXPECT_TRUE(view.posted.empty());  // nothing reaches the view from the worker itself

    // The event and the answer are both posted to the view from within this loop.
    pump_messages_until([this] { return view.posted.size() == 2; });
    ASSERT_EQ(view.posted.size(), 2u);
    EXPECT_EQ(view.posted[0].text, L"{\"channel\":1}\n{\"progress\":1}");
    EXPECT_EQ(view.posted[1].text, L"{\"id\":6,\"ok\":true}\n{\"from\":\"worker\"}");
    // The test's thread plays the UI thread here, so both posts must carry its id, although the
    // answer was resolved on another thread.
    for (const auto& posted : view.posted) EXPECT_EQ(posted.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace rarezaru::test::windows
