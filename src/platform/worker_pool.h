#pragma once
// Worker threads of the virtual PC: the one place that starts threads. The long runs over
// the security list hand each security's computation to a pool and take the results back
// in list order on the calling thread, which keeps the screen, the keyboard, the printer
// and every file of the DOS services to itself. A task touches only what it is given and
// the state of its own worker (the `worker` number it is called with selects it).
//
// With one worker no thread is started: a task runs on the calling thread when it is
// waited for, so a run with one job is the plain single-threaded run.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tw {

// The number of jobs a run uses when nothing else is asked for: the processors of the
// host (1 when the host does not tell).
int host_processor_count();
// The most jobs a run takes (--jobs and TW_JOBS are checked against it).
constexpr int MAX_JOBS = 256;
// The jobs the runs over the security list use (--jobs N, TW_JOBS); set at start-up,
// clamped to 1..MAX_JOBS. Until set: host_processor_count().
void set_rating_jobs(int jobs);
int rating_jobs();

class WorkerPool {
public:
    using Task = std::function<void(int worker)>;

    // `workers` threads (1 or less: none, tasks run on the caller).
    explicit WorkerPool(int workers);
    // Drops the tasks not yet started and waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Workers (at least 1); a task's `worker` is below this.
    int workers() const { return workers_; }
    // Queues a task; its number counts up from 0.
    long submit(Task task);
    // Returns once task `number` has run (on one worker, it runs now on this thread).
    // Everything the task wrote is visible to the caller afterwards.
    void wait(long number);
    // Drops the tasks not yet started and waits for the running ones; the pool takes
    // new tasks afterwards. A wait for a task from before returns at once.
    void cancel();

private:
    void work(int worker);

    struct Queued {
        long number = 0;
        Task task;
    };
    int workers_ = 1;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Queued> queue_;
    std::unordered_set<long> done_;  // numbers finished and not yet waited for
    int running_ = 0;
    long next_ = 0;
    long forgotten_below_ = 0;  // numbers from before the last cancel(): run or dropped, nothing to wait for
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tw
