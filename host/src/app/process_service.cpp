// The process service: the page ends the program or starts it again (after an update).
#include "services.hpp"

namespace rarezaru::host {

std::unique_ptr<shell::service> make_process_service() {
    namespace operation = contract::process;
    return std::make_unique<shell::service>(shell::service{
        config::bridge_scope::process,
        {{operation::exit,
          [](const shell::service_call& call, shell::runtime& host) {
              call.answer.resolve(nullptr);
              host.exit(call.args.value("code", 0));
          }},
         {operation::restart,
          [](const shell::service_call& call, shell::runtime& host) {
              call.answer.resolve(nullptr);
              host.restart();
          }}},
    });
}

}  // namespace rarezaru::host
