// The worker threads and the jobs setting.
#include "platform/worker_pool.h"

#include <algorithm>

namespace tw {

namespace {

// Runs numbered tasks on a fixed set of threads, or on the waiting thread when the pool has fewer
// than two workers. submit() numbers and queues a task, work() takes tasks from the front of the
// queue, and wait() blocks until the task's number turns up in done_. One mutex guards the queue,
// the counters and done_, while queued_ wakes workers and finished_ wakes waiters. Tasks run with
// the mutex released.
int g_jobs = 0;  // 0: not set, the host's processors

}  // namespace

int host_processor_count() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, MAX_JOBS));
}

void set_rating_jobs(int jobs) { g_jobs = std::clamp(jobs, 1, MAX_JOBS); }

int rating_jobs() { return g_jobs > 0 ? g_jobs : host_processor_count(); }

WorkerPool::WorkerPool(int workers) : workers_(std::clamp(workers, 1, MAX_JOBS)) {
    if (workers_ < 2) return;
    threads_.reserve(static_cast<size_t>(workers_));
    for (int w = 0; w < workers_; ++w) threads_.emplace_back([this, w] { work(w); });
}

WorkerPool::~WorkerPool() {
    // The queue is emptied before stopping_ is set, because work() leaves only on an empty queue
    // and would otherwise run the remaining tasks first.
    cancel();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_) t.join();
}

long WorkerPool::submit(Task task) {
    long number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = next_++;
        queue_.push_back(Queued{number, std::move(task)});
    }
    if (!threads_.empty()) queued_.notify_one();
    return number;
}

void WorkerPool::wait(long number) {
    if (threads_.empty()) {
        // One worker: the queued tasks run here, oldest first, up to this one.
        for (;;) {
            Queued next;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (number < forgotten_below_ || done_.erase(number) > 0) return;
                if (queue_.empty() || queue_.front().number > number) return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next.task(0);
            std::lock_guard<std::mutex> lock(mutex_);
            if (next.number == number) return;
            done_.insert(next.number);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The last test lets a wait for a number not yet given out return at once. On a threaded pool
    // a number is waited for once, as the erase below forgets it.
    finished_.wait(lock, [&] { return number < forgotten_below_ || done_.count(number) > 0 || number >= next_; });
    done_.erase(number);
}

void WorkerPool::cancel() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    // Must not be called from a task of a threaded pool: that task counts in running_, so the wait
    // would not end.
    finished_.wait(lock, [&] { return running_ == 0; });
    done_.clear();
    forgotten_below_ = next_;
}

void WorkerPool::work(int worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        next.task(worker);
        lock.lock();
        --running_;
        done_.insert(next.number);
        finished_.notify_all();
    }
}

}  // namespace tw
