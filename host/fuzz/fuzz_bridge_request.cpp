// One message from the page, as the bridge handles it: parse, access rules, argument check, then the
// handler in the service of its scope. The command service here reads the arguments the way the real
// one does, and the window's is the real one; nothing must crash, and every call must end with
// exactly one answer.
#include "commands/json_text.hpp"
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

// A command service that reads the path the way the real one does.
shell::service read_like_the_host() {
    const shell::operation_handler echo_path = [](const shell::service_call& call, shell::runtime&) {
        call.answer.resolve(nlohmann::ordered_json{{"path", call.args.value("path", "")}});
    };
    shell::service commands{config::bridge_scope::command, {}};
    for (const auto& operation : contract::operations) {
        if (operation.in == config::bridge_scope::command) commands.handlers.emplace(operation.name, echo_path);
    }
    return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static idle_runtime host;
    static still_window window;
    static auto command_service = read_like_the_host();
    static const auto window_service = shell::make_window_service(window);
    static shell::bridge bridge({&command_service, window_service.get()}, host, commands::unordered_json_value_of);

    int answers = 0;
    {
        const shell::reply answer(std::make_unique<counted_channel>(answers));
        bridge.handle(std::string_view(reinterpret_cast<const char*>(data), size), answer);
    }
    fuzz::require(answers == 1, "a call did not end with exactly one answer");
    return 0;
}
