#include "shell/task_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using rarezaru::shell::task_pool;
using namespace std::chrono_literals;

// Generous bound for waits that should end at once; reaching it means the pool is stuck.
constexpr auto stuck = 10s;

// Set when the task that holds it is destroyed, whether it ran or not.
struct destroyed_flag {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    [[nodiscard]] bool destroyed() const { return token.use_count() == 1; }
};

TEST(task_pool, runs_tasks_side_by_side) {
    // Each task waits for the other: both finish only if two workers run them at once, like two
    // live_get calls in flight together.
    task_pool pool{2, 8};
    std::promise<void> first_started;
    std::promise<void> second_started;
    std::promise<bool> first_saw_second;
    std::promise<bool> second_saw_first;
    auto first_started_future = first_started.get_future().share();
    auto second_started_future = second_started.get_future().share();
    ASSERT_TRUE(pool.submit([&, other = second_started_future] {
        first_started.set_value();
        first_saw_second.set_value(other.wait_for(stuck) == std::future_status::ready);
    }));
    ASSERT_TRUE(pool.submit([&, other = first_started_future] {
        second_started.set_value();
        second_saw_first.set_value(other.wait_for(stuck) == std::future_status::ready);
    }));
    EXPECT_TRUE(first_saw_second.get_future().get());
    EXPECT_TRUE(second_saw_first.get_future().get());
}

TEST(task_pool, refuses_tasks_beyond_its_queue_and_destroys_them_unrun) {
    task_pool pool{1, 2};
    std::promise<void> release;
    std::promise<void> busy;
    ASSERT_TRUE(pool.submit([&, gate = release.get_future().share()] {
        busy.set_value();
        gate.wait();
    }));
    busy.get_future().wait();  // the worker is occupied; everything else queues

    bool ran = false;
    EXPECT_TRUE(pool.submit([] {}));
    EXPECT_TRUE(pool.submit([] {}));
    destroyed_flag refused;
    EXPECT_FALSE(pool.submit([&ran, token = refused.token] { ran = true; }));
    EXPECT_TRUE(refused.destroyed());
    release.set_value();
    pool.shutdown();
    EXPECT_FALSE(ran);
}

TEST(task_pool, shutdown_waits_for_running_tasks_and_discards_queued_ones) {
    task_pool pool{1, 4};
    std::promise<void> running;
    std::promise<void> release;
    bool finished = false;
    bool queued_ran = false;
    destroyed_flag queued;
    ASSERT_TRUE(pool.submit([&, gate = release.get_future().share()] {
        running.set_value();
        gate.wait();
        finished = true;
    }));
    running.get_future().wait();
    ASSERT_TRUE(pool.submit([&queued_ran, token = queued.token] { queued_ran = true; }));

    auto stopped = std::async(std::launch::async, [&] { pool.shutdown(); });
    // Shutdown discards the queue first; once it has, it can only be waiting for the running task.
    const auto give_up = std::chrono::steady_clock::now() + stuck;
    while (!queued.destroyed() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    ASSERT_TRUE(queued.destroyed());
    EXPECT_EQ(stopped.wait_for(0s), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(stopped.wait_for(stuck), std::future_status::ready);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(pool.submit([] {}));
}

TEST(task_pool, keeps_working_after_a_task_throws) {
    task_pool pool{1, 4};
    std::promise<void> after;
    ASSERT_TRUE(pool.submit([] { throw std::runtime_error("boom"); }));
    ASSERT_TRUE(pool.submit([&] { after.set_value(); }));
    EXPECT_EQ(after.get_future().wait_for(stuck), std::future_status::ready);
}

}  // namespace
