#pragma once

#include "config/access_rules.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace rarezaru::shell {

// One call that the access rules grant, handed to the service of its scope.
struct service_call {
    std::string operation;
    nlohmann::json args;  // always an object
    reply answer;
};

// Answers the granted operations of one scope: the host's commands, the window, the process, the
// self-update. Each checks the call's arguments against the bridge contract (argument_problem) before
// it acts.
class service {
public:
    virtual ~service() = default;
    [[nodiscard]] virtual config::bridge_scope scope() const = 0;
    // UI thread. Returns false, having done nothing, for an operation it does not take: the bridge
    // then answers as for one the rules do not grant. Otherwise it answers the call, now or later
    // from any thread; a reply dropped unanswered rejects the call.
    virtual bool handle(const service_call& call, runtime& host) = 0;
    // UI thread, once, when the app is ending and before it waits for the calls still running: a
    // service whose work may run long (a download) cuts it short here.
    virtual void stop() {}
};

// Runs `task` on a worker of the runtime; a runtime that cannot take it rejects the call at once.
void run_as_task(runtime& host, const reply& answer, std::function<void()> task);

// The window operations of the bridge contract on `window`, which must outlive the service.
std::unique_ptr<service> make_window_service(window_controls& window);

}  // namespace rarezaru::shell
