// The page's own window: the bridge contract's window operations on the backend's window controls.
#include "shell/service.hpp"

namespace rarezaru::shell {
namespace {

// An operation that acts on the window at once and answers null.
operation_handler acting(std::function<void(const service_call&)> act) {
    return [act = std::move(act)](const service_call& call, runtime&) {
        act(call);
        call.answer.resolve(nullptr);
    };
}

}  // namespace

std::unique_ptr<service> make_window_service(window_controls& window) {
    namespace operation = contract::window;
    return std::make_unique<service>(service{
        config::bridge_scope::window,
        {{operation::minimize, acting([&window](const service_call&) { window.minimize(); })},
         {operation::close, acting([&window](const service_call&) { window.close(); })},
         {operation::set_always_on_top,
          acting([&window](const service_call& call) { window.set_always_on_top(call.args.at("value").get<bool>()); })},
         {operation::start_dragging,
          [&window](const service_call& call, runtime&) {
              if (!window.start_dragging()) return call.answer.reject("no pointer button is pressed on the window");
              call.answer.resolve(nullptr);
          }},
         {operation::toggle_maximize, acting([&window](const service_call&) { window.toggle_maximize(); })}},
    });
}

}  // namespace rarezaru::shell
