#pragma once

#include "config/access_rules.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace rarezaru::shell {

// One call of a service operation that the access rules grant.
struct service_call {
    std::string operation;
    nlohmann::json args;  // always an object
    reply answer;
};

// A shell service (self-update, process) answers the granted operations of its scope.
class service {
public:
    virtual ~service() = default;
    [[nodiscard]] virtual config::bridge_scope scope() const = 0;
    // UI thread. May answer later, from any thread; a reply dropped unanswered rejects the call.
    virtual void handle(const service_call& call, runtime& host) = 0;
};

// exit {"code": 0-255}, restart {}.
std::unique_ptr<service> make_process_service();

// The self-update service as the page sees it. This one knows of no update server: every check
// answers null (no update), and download and install, having nothing to fetch, are refused.
std::unique_ptr<service> make_update_service();

}  // namespace rarezaru::shell
