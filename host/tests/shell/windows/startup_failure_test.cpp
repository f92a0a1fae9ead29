// The program's start without the web view's loader beside it: the error box a user sees, and
// the failure the caller prints.
#include "fakes.hpp"
#include "message_box_watch.hpp"

#include "shell/shell.hpp"
#include "platform/system_text_windows.hpp"
#include "shell/windows/startup_failure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rarezaru::test::windows {
namespace {

TEST(windows_startup_failure, the_box_names_the_runtime_says_where_to_get_it_and_ends_with_the_printed_line) {
    using kind = shell::windows::startup_failure_kind;
    // What the user is told to do: the runtime is the system's to install, a missing loader comes
    // back with Rarezaru's own installer.
    const struct {
        kind why;
        const wchar_t* advice;
    } cases[] = {{kind::runtime_unavailable, L"Install the WebView2 Runtime from"},
                 {kind::loader_missing, L"Install Rarezaru again from its installer"}};
    for (const auto& c : cases) {
        const std::wstring text = shell::windows::startup_failure_text(c.why, "it is missing");
        EXPECT_NE(text.find(L"WebView2 Runtime"), std::wstring::npos);
        EXPECT_NE(text.find(c.advice), std::wstring::npos) << std::string(text.begin(), text.end());
        EXPECT_NE(text.find(L"https://developer.microsoft.com/microsoft-edge/webview2/"), std::wstring::npos);
        EXPECT_TRUE(text.ends_with(L"\nerror while running rarezaru: it is missing"));
    }
}

TEST(windows_startup_failure, a_runtime_that_cannot_start_is_described_in_the_systems_words) {
    for (const HRESULT result : {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), E_ACCESSDENIED}) {
        EXPECT_EQ(shell::windows::runtime_failure_description(result),
                  "the WebView2 Runtime is missing or cannot start: " +
                      platform::windows::error_text(static_cast<unsigned long>(result)));
    }
}

// This test program has no WebView2Loader.dll beside it.
TEST(windows_startup_failure, without_the_loader_beside_the_program_run_shows_the_box_and_fails_with_its_description) {
    message_box_watch watch;
    shell::app_builder builder;
    const shell::run_outcome outcome = builder.run(shell::application_context{});
    const seen_box box = watch.stop();

    EXPECT_EQ(outcome.exit_status, 1);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_NE(outcome.error->find("WebView2Loader.dll"), std::string::npos) << *outcome.error;
    ASSERT_TRUE(box.shown);
    EXPECT_TRUE(box.text.ends_with(L"error while running rarezaru: " + wide_text(*outcome.error)))
        << std::string(box.text.begin(), box.text.end());
    EXPECT_NE(box.text.find(L"Install Rarezaru again"), std::wstring::npos);
    EXPECT_TRUE(box.marker_held);
}

}  // namespace
}  // namespace rarezaru::test::windows
