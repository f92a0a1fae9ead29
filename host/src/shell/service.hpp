#pragma once

#include "config/access_rules.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rarezaru::shell {

// One call that the access rules grant and whose arguments hold, handed to the service of its scope.
struct service_call {
    std::string operation;
    nlohmann::json args;  // always an object, with every argument the contract names as it says
    reply answer;
};

// Answers one operation, now or later from any thread; a reply dropped unanswered rejects the call.
// UI thread. The bridge has checked the arguments against the contract, so a handler reads them as
// the contract gives them.
using operation_handler = std::function<void(const service_call& call, runtime& host)>;

// The granted operations of one scope (the host's commands, the window, the process, the
// self-update), each with its handler, keyed by the contract's name for it.
struct service {
    config::bridge_scope scope;
    std::map<std::string_view, operation_handler> handlers;
    // UI thread, once, when the app is ending and before it waits for the calls still running: a
    // service whose work may run long (a download) cuts it short here.
    std::function<void()> stop = [] {};
};

// Runs `task` on a worker of the runtime; a runtime that cannot take it rejects the call at once.
void run_as_task(runtime& host, const reply& answer, std::function<void()> task);

// The window operations of the bridge contract on `window`, which must outlive the service.
std::unique_ptr<service> make_window_service(window_controls& window);

}  // namespace rarezaru::shell
