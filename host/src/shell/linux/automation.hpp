#pragma once

#include "shell/linux/main_window.hpp"

#include <webkit2/webkit2.h>

// What a test build adds to the runtime so that WebDriver can drive the app. Built with
// RAREZARU_AUTOMATION only; every other build gets versions that do nothing, so a release carries
// none of it.
namespace rarezaru::shell::gtk::automation {

// Whether a WebDriver session launched this process; its view is then built as controlled by
// automation.
bool launched_by_webdriver();

// Lets a WebDriver session drive `view`, the app's own, instead of opening a new one; the view's
// close then destroys `window`.
void allow(WebKitWebContext* context, WebKitWebView* view, main_window& window);

}  // namespace rarezaru::shell::gtk::automation
