#pragma once

#include "shell/linux/main_window.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

// What a test build adds to the runtime so that WebDriver can drive the app and the end-to-end tests
// can reach its failures. Built with RAREZARU_AUTOMATION only; every other build gets versions that
// do nothing, so a release carries none of it.
namespace rarezaru::shell::gtk::automation {

// Whether a WebDriver session launched this process; its view is then built as controlled by
// automation.
bool launched_by_webdriver();

// The failure the tests asked the shell to end with right after the display opened
// (RAREZARU_TEST_FAULT=shell).
std::optional<std::string> forced_failure();

// The program a test build probes the web process sandbox with instead of bubblewrap
// (RAREZARU_TEST_SANDBOX_PROGRAM), so the tests can meet a system that cannot make its namespaces.
std::optional<std::string> sandbox_program();

// Lets a WebDriver session drive `view`, the app's own, instead of opening a new one; the view's
// close then destroys `window`.
void allow(WebKitWebContext* context, WebKitWebView* view, main_window& window);

}  // namespace rarezaru::shell::gtk::automation
