// One message from the page, as the bridge handles it: parse, access rules, then the command
// handler, the window or a service. The command handler here reads the arguments the way the real
// one does; nothing must crash, and every call must end with exactly one answer.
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

bool read_like_the_host(const shell::command_call& call, shell::runtime&) {
    const std::string* path = shell::string_argument(call.args, "path");
    if (!path) {
        call.answer.reject(shell::argument_error(call.name, "path", "a string"));
        return true;
    }
    call.answer.resolve(nlohmann::ordered_json{{"path", *path}});
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static idle_runtime host;
    static still_window window;
    static const std::vector<std::unique_ptr<shell::service>> services;
    static shell::bridge bridge(read_like_the_host, services, host, window);

    int answers = 0;
    {
        const shell::reply answer(std::make_unique<counted_channel>(answers));
        bridge.handle(std::string_view(reinterpret_cast<const char*>(data), size), answer);
    }
    fuzz::require(answers == 1, "a call did not end with exactly one answer");
    return 0;
}
