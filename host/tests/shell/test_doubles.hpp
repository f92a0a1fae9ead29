#pragma once

#include "commands/json_text.hpp"
#include "shell/bridge.hpp"
#include "shell/reply.hpp"
#include "shell/runtime.hpp"
#include "shell/service.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rarezaru::test {

// What reached the page for one call: every delivery, in order (a sound reply delivers once).
struct delivered {
    // Needed because a reply may be answered on another thread than the one that reads the record.
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> answers;

    // Returns a copy made under the lock, so the caller can compare it while deliveries go on.
    std::vector<std::pair<bool, std::string>> all() {
        std::lock_guard lock{mutex};
        return answers;
    }
};

class recording_channel final : public shell::reply_channel {
public:
    // Shares the record instead of owning it: the reply owns the channel, and the record must
    // still be readable once both are gone.
    explicit recording_channel(std::shared_ptr<delivered> into) : into_{std::move(into)} {}
    void deliver(bool ok, std::string text) override {
        std::lock_guard lock{into_->mutex};
        into_->answers.emplace_back(ok, std::move(text));
    }

private:
    std::shared_ptr<delivered> into_;
};

// A reply and the record of what it delivered.
struct recorded_reply {
    // Has to be declared before `answer`, whose initializer hands it to the channel.
    std::shared_ptr<delivered> record = std::make_shared<delivered>();
    shell::reply answer{std::make_unique<recording_channel>(record)};

    // `answer` is itself a copy of the reply, so the rejection for a dropped reply cannot show up
    // here while this object exists.
    std::vector<std::pair<bool, std::string>> answers() const { return record->all(); }
};

// A runtime that runs nothing by itself: spawned tasks wait in a queue until the test runs them.
class manual_runtime final : public shell::runtime {
public:
    // False tells the caller that the task was not taken; it is then destroyed without running.
    bool spawn(std::function<void()> task) override {
        if (refuse_tasks) return false;
        tasks.push_back(std::move(task));
        return true;
    }
    void emit(std::uint64_t channel, const nlohmann::json& payload) override { events.emplace_back(channel, payload); }
    void exit(int status) override { exits.push_back(status); }
    void restart() override { ++restarts; }

    void run_tasks() {
        // Goes on until the queue is empty, so tasks spawned by a running task are run as well.
        // Each one is moved out and removed before it runs, because it may add to the same queue.
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }

    bool refuse_tasks = false;
    std::deque<std::function<void()>> tasks;
    std::vector<std::pair<std::uint64_t, nlohmann::json>> events;
    std::vector<int> exits;
    int restarts = 0;
};

using answers = std::vector<std::pair<bool, std::string>>;

// Window controls that record each operation.
class recording_window final : public shell::window_controls {
public:
    void minimize() override { operations.push_back("minimize"); }
    void close() override { operations.push_back("close"); }
    void set_always_on_top(bool on_top) override { operations.push_back(on_top ? "on top" : "not on top"); }
    // Records the attempt even when the button is up and the result is false.
    bool start_dragging() override {
        operations.push_back("drag");
        return button_down;
    }
    void toggle_maximize() override { operations.push_back("toggle maximize"); }

    bool button_down = true;
    std::vector<std::string> operations;
};

// A bridge over recording doubles: a command service that records each call it is given and has
// handlers only for the names in `handled`, the window's service on a recording window, and `services`.
struct bridge_fixture : testing::Test {
    // Walks the contract's operations and not `handled`, so a name that the contract does not list
    // as a command gets no handler even if a test adds it.
    std::unique_ptr<shell::service> recording_commands() {
        auto commands = std::make_unique<shell::service>(shell::service{config::bridge_scope::command, {}});
        for (const auto& operation : contract::operations) {
            if (operation.in != config::bridge_scope::command) continue;
            if (std::find(handled.begin(), handled.end(), operation.name) == handled.end()) continue;
            // Captures the fixture, so the service must not outlive it; `call` keeps the service
            // as a local.
            commands->handlers.emplace(operation.name, [this](const shell::service_call& call, shell::runtime&) {
                handler_calls.emplace_back(call.operation, call.args);
                call.answer.resolve("handled");
            });
        }
        return commands;
    }

    manual_runtime host;
    recording_window window;
    // Owned here and only lent to the bridge as raw pointers. Like `handled`, it has to be filled
    // before `call`.
    std::vector<std::unique_ptr<shell::service>> services;
    std::vector<std::string> handled{"lcu_get", "live_get", "read_meta"};
    std::vector<std::pair<std::string, nlohmann::json>> handler_calls;

    // Builds the services and the bridge anew each time, so changes to the fixture's members count
    // from the next call on. The result holds what was delivered by the time `handle` returned;
    // tasks queued on `host` are not run here.
    answers call(const std::string& text) {
        const auto commands = recording_commands();
        const auto window_service = shell::make_window_service(window);
        std::vector<shell::service*> all{commands.get(), window_service.get()};
        for (const auto& added : services) all.push_back(added.get());
        shell::bridge calls{std::move(all), host, commands::unordered_json_value_of};
        recorded_reply reply;
        calls.handle(text, reply.answer);
        return reply.answers();
    }

    // The default is an empty object because the bridge refuses null arguments as malformed.
    static std::string request(const std::string& scope, const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
        return nlohmann::json{{"scope", scope}, {"name", name}, {"args", args}}.dump();
    }
};

}  // namespace rarezaru::test
