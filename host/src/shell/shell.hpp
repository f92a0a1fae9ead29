#pragma once

// The desktop shell: one window with a web view, the embedded interface served under the app's
// own origin, and the bridge through which the page calls the host. This header is all the host
// sees; each platform implements run() in its own folder (linux/: GTK 3 + WebKitGTK 4.1).

#include "shell/bridge.hpp"
#include "shell/embedded_assets.hpp"
#include "config/window_config.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"
#include "shell/service.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rarezaru::shell {

// Everything the shell needs to open the app, built once before it runs.
struct application_context {
    config::window_config window;
    asset_table assets;
    std::string content_security_policy;
    std::string document_query;  // appended to the document's address after "?" when not empty
    json_reader read_request;    // the program's depth-limited JSON reader, for the page's calls
    std::string window_icon_png;  // the window's icon as a PNG file's bytes; none when empty
};

// How a run ended: the exit status to end the process with, or the shell's description of the
// failure that stopped it.
struct run_outcome {
    int exit_status = 0;
    std::optional<std::string> error;
};

class app_builder {
public:
    // The services of the page's calls: the program's commands, process and self-update. The
    // backend adds the window's own.
    app_builder& register_service(std::unique_ptr<service> added);

    // Opens the configured window, serves the assets and runs the event loop until the window
    // closes or the process service ends it. When the page asked for a restart, a new copy of the
    // program has been started by the time this returns, and this one should end.
    run_outcome run(const application_context& context);

private:
    std::vector<std::unique_ptr<service>> services_;
};

}  // namespace rarezaru::shell
