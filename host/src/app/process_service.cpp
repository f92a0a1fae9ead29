// The process service: the page ends the program or starts it again (after an update).
#include "services.hpp"

#include "shell/arguments.hpp"

namespace rarezaru::host {
namespace {

class process_service final : public shell::service {
public:
    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::process; }

    bool handle(const shell::service_call& call, shell::runtime& host) override {
        namespace operation = contract::process;
        if (auto problem = shell::argument_problem(scope(), call.operation, call.args)) {
            call.answer.reject(*problem);
        } else if (call.operation == operation::exit) {
            call.answer.resolve(nullptr);
            host.exit(call.args.value("code", 0));
        } else if (call.operation == operation::restart) {
            call.answer.resolve(nullptr);
            host.restart();
        } else {
            call.answer.reject("process." + call.operation + " not supported");
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<shell::service> make_process_service() { return std::make_unique<process_service>(); }

}  // namespace rarezaru::host
