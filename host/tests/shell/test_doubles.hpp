#pragma once

#include "shell/reply.hpp"
#include "shell/runtime.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rarezaru::test {

// What reached the page for one call: every delivery, in order (a sound reply delivers once).
struct delivered {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> answers;

    std::vector<std::pair<bool, std::string>> all() {
        std::lock_guard lock{mutex};
        return answers;
    }
};

class recording_channel final : public shell::reply_channel {
public:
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
    std::shared_ptr<delivered> record = std::make_shared<delivered>();
    shell::reply answer{std::make_unique<recording_channel>(record)};

    std::vector<std::pair<bool, std::string>> answers() const { return record->all(); }
};

// A runtime that runs nothing by itself: spawned tasks wait in a queue until the test runs them.
class manual_runtime final : public shell::runtime {
public:
    bool spawn(std::function<void()> task) override {
        if (refuse_tasks) return false;
        tasks.push_back(std::move(task));
        return true;
    }
    void post(std::function<void()> work) override { work(); }
    void emit(std::uint64_t channel, const nlohmann::json& payload) override { events.emplace_back(channel, payload); }
    void exit(int status) override { exits.push_back(status); }
    void restart() override { ++restarts; }

    void run_tasks() {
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

}  // namespace rarezaru::test
