// The worker pool: tasks run on their own workers, each result is there once its task is
// waited for, whatever order the workers finish in; one worker runs tasks on the caller;
// cancel drops what has not started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace tw {
namespace {

TEST(WorkerPool, ResultsAreThereWhenWaitedForInAnyFinishingOrder) {
    for (const int workers : {1, 2, 8}) {
        SCOPED_TRACE(workers);
        WorkerPool pool(workers);
        EXPECT_EQ(pool.workers(), workers);
        constexpr int TASKS = 200;
        std::vector<long> result(TASKS, -1);
        std::vector<int> worker_of(TASKS, -1);
        std::vector<long> numbers;
        for (int i = 0; i < TASKS; ++i)
            numbers.push_back(pool.submit([&, i](int worker) {
                // Early tasks take longest, so later ones overtake them.
                if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                result[i] = static_cast<long>(i) * i;
                worker_of[i] = worker;
            }));
        for (int i = 0; i < TASKS; ++i) {
            EXPECT_EQ(numbers[i], i);
            pool.wait(numbers[i]);
            EXPECT_EQ(result[i], static_cast<long>(i) * i);
            EXPECT_GE(worker_of[i], 0);
            EXPECT_LT(worker_of[i], workers);
        }
    }
}

TEST(WorkerPool, OneWorkerRunsEachTaskOnTheCallerWhenWaitedFor) {
    WorkerPool pool(1);
    const auto caller = std::this_thread::get_id();
    std::vector<int> order;
    std::thread::id ran_on;
    const long a = pool.submit([&](int) {
        order.push_back(1);
        ran_on = std::this_thread::get_id();
    });
    const long b = pool.submit([&](int) { order.push_back(2); });
    EXPECT_TRUE(order.empty());  // nothing runs before it is waited for
    pool.wait(b);                // the older task runs first
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    pool.wait(a);  // already run: returns at once
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(ran_on, caller);
}

TEST(WorkerPool, CancelDropsTheTasksNotStartedAndWaitsForTheRunningOnes) {
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        std::atomic<int> started{0}, finished{0};
        {
            WorkerPool pool(workers);
            std::vector<long> numbers;
            for (int i = 0; i < 1000; ++i)
                numbers.push_back(pool.submit([&](int) {
                    ++started;
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++finished;
                }));
            pool.cancel();
            EXPECT_EQ(started.load(), finished.load());
            EXPECT_LT(started.load(), 1000);
            // A wait for a task from before the cancel, run or dropped, returns at once.
            for (const long n : numbers) pool.wait(n);
            EXPECT_EQ(started.load(), finished.load());
            // The pool takes new tasks afterwards.
            int after = 0;
            pool.wait(pool.submit([&](int) { after = 7; }));
            EXPECT_EQ(after, 7);
        }
        // A pool that ends with tasks queued drops them and waits for the running ones.
        std::atomic<int> ran{0};
        {
            WorkerPool pool(workers);
            for (int i = 0; i < 1000; ++i)
                pool.submit([&](int) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++ran;
                });
        }
        EXPECT_LT(ran.load(), 1000);
    }
}

TEST(WorkerPool, TheJobsSettingIsClampedAndDefaultsToTheProcessors) {
    EXPECT_GE(host_processor_count(), 1);
    const int before = rating_jobs();
    for (auto [asked, kept] : {std::pair{0, 1}, {1, 1}, {8, 8}, {MAX_JOBS + 1, MAX_JOBS}, {-3, 1}}) {
        set_rating_jobs(asked);
        EXPECT_EQ(rating_jobs(), kept) << asked;
    }
    set_rating_jobs(before);
    // A pool never has fewer than one worker.
    WorkerPool none(0);
    EXPECT_EQ(none.workers(), 1);
}

}  // namespace
}  // namespace tw
