/*
 * Carries out the page's exit and restart calls, answering each before it tells the runtime to end
 * the event loop.
 */
#include "shell/service.hpp"

#include "shell/arguments.hpp"

namespace rarezaru::shell {
namespace {

class process_service final : public service {
public:
    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::process; }

    void handle(const service_call& call, runtime& host) override {
        if (call.operation == "exit") {
            const auto code = optional_integer_argument(call.args, "code", 0, 255);
            // An empty outer optional means a bad argument, an empty inner one a missing code,
            // which exits with 0.
            if (!code) return call.answer.reject(argument_error("process.exit", "code", "an integer from 0 to 255"));
            // Resolved first: on the UI thread the GTK channel hands the reply to WebKit at once,
            // before the loop is told to end.
            call.answer.resolve(nullptr);
            host.exit(static_cast<int>(code->value_or(0)));
        } else if (call.operation == "restart") {
            call.answer.resolve(nullptr);
            host.restart();
        } else {
            call.answer.reject("process." + call.operation + " not supported");
        }
    }
};

}  // namespace

std::unique_ptr<service> make_process_service() { return std::make_unique<process_service>(); }

}  // namespace rarezaru::shell
