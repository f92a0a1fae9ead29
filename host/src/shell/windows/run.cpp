// The Win32 + WebView2 backend of the shell: app_builder::run.
#include "platform/platform.hpp"
#include "shell/shell.hpp"
#include "shell/windows/loader.hpp"
#include "shell/windows/running_marker.hpp"
#include "shell/windows/startup_failure.hpp"

#include <cstdlib>
#include <string>
#include <variant>

namespace rarezaru::shell {
namespace {

// Without the web view nothing can show, and a program started from the Start menu has no
// console: the user sees the box, the caller the description.
run_outcome fail_to_start(std::string description) {
    windows::show_startup_failure(description);
    return {EXIT_FAILURE, std::move(description)};
}

}  // namespace

run_outcome app_builder::run(const application_context& context) {
    windows::hold_running_marker();
    (void)context;
    const auto executable = platform::executable_path();
    auto loaded = windows::load_webview2(executable ? executable->parent_path() : std::filesystem::path());
    if (auto* failure = std::get_if<std::string>(&loaded)) return fail_to_start(std::move(*failure));
    return fail_to_start("the web view backend is not finished yet");
}

}  // namespace rarezaru::shell
