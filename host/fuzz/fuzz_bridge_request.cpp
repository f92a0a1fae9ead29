// One message from the page, as the bridge handles it: parse, access rules, then the service of its
// scope. The command service here checks and reads the arguments the way the real one does, and the
// window's is the real one; nothing must crash, and every call must end with exactly one answer.
#include "commands/json_text.hpp"
#include "shell/arguments.hpp"
#include "shell/bridge.hpp"
#include "fuzz_support.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace rarezaru;

struct counted_channel : shell::reply_channel {
    explicit counted_channel(int& answers) : answers_(answers) {}
    void deliver(bool, std::string) override { ++answers_; }
    int& answers_;
};

struct idle_runtime : shell::runtime {
    bool spawn(std::function<void()> task) override {
        task();
        return true;
    }
    void post(std::function<void()> work) override { work(); }
    void emit(std::uint64_t, const nlohmann::json&) override {}
    void exit(int) override {}
    void restart() override {}
};

struct still_window : shell::window_controls {
    void minimize() override {}
    void close() override {}
    void set_always_on_top(bool) override {}
    bool start_dragging() override { return false; }
    void toggle_maximize() override {}
};

struct read_like_the_host : shell::service {
    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::command; }
    bool handle(const shell::service_call& call, shell::runtime&) override {
        if (auto problem = shell::argument_problem(scope(), call.operation, call.args)) {
            call.answer.reject(*problem);
            return true;
        }
        const std::string* path = shell::string_argument(call.args, "path");
        call.answer.resolve(nlohmann::ordered_json{{"path", path ? *path : ""}});
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static idle_runtime host;
    static still_window window;
    static read_like_the_host commands;
    static const auto window_service = shell::make_window_service(window);
    static shell::bridge bridge({&commands, window_service.get()}, host, commands::unordered_json_value_of);

    int answers = 0;
    {
        const shell::reply answer(std::make_unique<counted_channel>(answers));
        bridge.handle(std::string_view(reinterpret_cast<const char*>(data), size), answer);
    }
    fuzz::require(answers == 1, "a call did not end with exactly one answer");
    return 0;
}
