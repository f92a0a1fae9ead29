// The page's own window: the bridge contract's window operations on the backend's window controls.
#include "shell/arguments.hpp"
#include "shell/service.hpp"

namespace rarezaru::shell {
namespace {

class window_service final : public service {
public:
    explicit window_service(window_controls& window) : window_{window} {}

    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::window; }

    bool handle(const service_call& call, runtime&) override {
        namespace operation = contract::window;
        const std::string& name = call.operation;
        if (auto problem = argument_problem(scope(), name, call.args)) {
            call.answer.reject(*problem);
            return true;
        }
        if (name == operation::minimize) {
            window_.minimize();
        } else if (name == operation::close) {
            window_.close();
        } else if (name == operation::set_always_on_top) {
            window_.set_always_on_top(call.args.at("value").get<bool>());
        } else if (name == operation::start_dragging) {
            if (!window_.start_dragging()) {
                call.answer.reject("no pointer button is pressed on the window");
                return true;
            }
        } else if (name == operation::toggle_maximize) {
            window_.toggle_maximize();
        } else {
            return false;
        }
        call.answer.resolve(nullptr);
        return true;
    }

private:
    window_controls& window_;
};

}  // namespace

std::unique_ptr<service> make_window_service(window_controls& window) { return std::make_unique<window_service>(window); }

}  // namespace rarezaru::shell
