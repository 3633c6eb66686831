#pragma once
// The walk over the open security list with each security's computation on the worker
// pool: this thread walks the list, reads what a security's job needs (`prepare`) and
// takes the results back (`finish`) strictly in list order, so every screen write, key
// check, printout and file operation happens here, in the order of a run without
// workers; a job (`work`) sees only its own Job and the state of its worker. The jobs go
// to the workers in batches of 16 records, two batches a worker ahead of the record being
// finished; with one job each record is worked and finished before the next is read.
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"
#include "printing/printer.h"
#include "reports/report_common.h"
#include "storage/records.h"
#include "storage/security_list.h"

namespace tw {

template <class Job>
struct ListJobs {
    // Which records take part: every record, or only the analysed securities.
    bool analysed_only = true;
    // Asked after every record finished: true stops the walk. By default Esc (the report
    // runs); empty for the programs without a keyboard.
    std::function<bool()> stop = [] { return esc_pressed() == 1; };
    // On this thread, as the walk reaches the record: fills the job; true when the job
    // is to run on a worker (false: it is finished as it stands).
    std::function<bool(const SecurityRecord&, Job&)> prepare;
    // On a worker.
    std::function<void(Job&, int worker)> work;
    // On this thread, in list order.
    std::function<void(const SecurityRecord&, Job&)> finish;
};

// Runs the jobs over the open list with `workers` workers (rating_jobs() for a run). The
// work function gets a worker number below `workers`. false when `stop` stopped the walk:
// the jobs under way are dropped or waited for, and nothing more is finished.
template <class Job>
bool run_list_jobs(int workers, const ListJobs<Job>& jobs) {
    if (workers <= 1) {
        // One job: each record prepared, worked and finished here before the next is
        // read, the order the workers' results are taken back in, without the hand-over.
        SecurityRecord record;
        for (bool more = walk_security_list('F', record); more; more = walk_security_list('N', record)) {
            if (!jobs.analysed_only || is_analysed_security(record)) {
                Job job{};
                if (jobs.prepare(record, job)) jobs.work(job, 0);
                jobs.finish(record, job);
            }
            if (jobs.stop && jobs.stop()) return false;
        }
        return true;
    }
    // Records go to the workers in batches, so a task's hand-over costs little beside
    // the work of its securities.
    constexpr size_t BATCH = 16;
    struct Entry {
        SecurityRecord record;
        std::unique_ptr<Job> job;  // null for a record that takes no part
        bool on_worker = false;
    };
    struct Batch {
        std::vector<Entry> entries;
        long task = -1;  // the pool's number, -1 when nothing of it runs on a worker
    };
    // The batches outlive the pool, whose end waits for the tasks still running.
    std::deque<Batch> batches;
    WorkerPool pool(workers);
    const size_t ahead = static_cast<size_t>(pool.workers()) * 2;
    SecurityRecord record;
    bool more = walk_security_list('F', record);
    auto fill = [&] {
        Batch b;
        while (more && b.entries.size() < (pool.workers() > 1 ? BATCH : 1)) {
            Entry e;
            e.record = record;
            if (!jobs.analysed_only || is_analysed_security(record)) {
                e.job = std::make_unique<Job>();
                e.on_worker = jobs.prepare(e.record, *e.job);
            }
            b.entries.push_back(std::move(e));
            more = walk_security_list('N', record);
        }
        bool any = false;
        for (const Entry& e : b.entries) any = any || e.on_worker;
        batches.push_back(std::move(b));
        if (any) {
            Batch* batch = &batches.back();  // a deque keeps its elements in place
            batch->task = pool.submit([batch, &jobs](int worker) {
                for (Entry& e : batch->entries)
                    if (e.on_worker) jobs.work(*e.job, worker);
            });
        }
    };
    for (;;) {
        while (more && batches.size() < ahead) fill();
        if (batches.empty()) return true;
        Batch& b = batches.front();
        if (b.task >= 0) pool.wait(b.task);
        for (Entry& e : b.entries) {
            if (e.job) jobs.finish(e.record, *e.job);
            if (jobs.stop && jobs.stop()) {
                pool.cancel();
                return false;
            }
        }
        batches.pop_front();
    }
}

}  // namespace tw
