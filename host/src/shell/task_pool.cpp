#include "shell/task_pool.hpp"

namespace rarezaru::shell {

task_pool::task_pool(std::size_t workers, std::size_t max_queued) : max_queued_{max_queued} {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

task_pool::~task_pool() { shutdown(); }

bool task_pool::submit(std::function<void()> task) {
    {
        std::lock_guard lock{mutex_};
        if (!stopping_ && queue_.size() < max_queued_) {
            queue_.push_back(std::move(task));
            wake_.notify_one();
            return true;
        }
    }
    // Destroyed outside the lock: a task's captures may answer a call as they go.
    task = nullptr;
    return false;
}

void task_pool::shutdown() {
    std::deque<std::function<void()>> discarded;
    {
        std::lock_guard lock{mutex_};
        stopping_ = true;
        discarded.swap(queue_);
    }
    wake_.notify_all();
    discarded.clear();
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

void task_pool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock{mutex_};
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            task();
        } catch (...) {
            // Nothing to report to: whatever the task owed an answer to is answered when it is destroyed.
        }
    }
}

}  // namespace rarezaru::shell
