#pragma once

#include "config/access_rules.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace rarezaru::update {
class updater;
}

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

// The self-update service: check {} answers the offer ({version, currentVersion, notes?, date?})
// or null; download and download_and_install {version, channel} send "Started", "Progress" and
// "Finished" events to the page's channel; install {version} installs what download verified.
// The first form uses the compiled-in settings and the running program's own file.
std::unique_ptr<service> make_update_service();
std::unique_ptr<service> make_update_service(std::shared_ptr<update::updater> updater);

}  // namespace rarezaru::shell
