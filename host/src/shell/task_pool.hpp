#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rarezaru::shell {

// A fixed set of worker threads fed by a bounded queue: the shell's task runtime.
//
// - submit() never blocks. It returns false, and destroys the task unrun, when the queue already
//   holds `max_queued` tasks or the pool is shutting down.
// - Queued tasks start in submission order, each on whichever worker is free; several run at once.
// - A task that throws is stopped there; the exception is swallowed and the worker carries on.
// - shutdown() (also run by the destructor) stops taking tasks, destroys the queued tasks that
//   have not started, and waits for the running ones to return. Tasks must therefore be bounded
//   in time: the commands are, by their own time limits. Only the pool's owner calls it.
class task_pool {
public:
    task_pool(std::size_t workers, std::size_t max_queued);
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;
    ~task_pool();

    bool submit(std::function<void()> task);
    void shutdown();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    std::size_t max_queued_;
    bool stopping_ = false;
};

}  // namespace rarezaru::shell
