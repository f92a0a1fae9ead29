/*
 * Moves a call's work to a worker; `answer` outlives a refused task, so the rejection can still be
 * delivered.
 */
#include "shell/service.hpp"

#include <utility>

namespace rarezaru::shell {

void run_as_task(runtime& host, const reply& answer, std::function<void()> task) {
    if (!host.spawn(std::move(task))) answer.reject("the host is too busy to take the call");
}

}  // namespace rarezaru::shell
