#pragma once
// The walk over the open security list with each security's computation on the worker
// pool: this thread walks the list, reads what a security's job needs (`prepare`) and
// takes the results back (`finish`) strictly in list order, so every screen write, key
// check, printout and file operation happens here, in the order of a run without
// workers; a job (`work`) sees only its own Job and the state of its worker. Up to four
// jobs a worker are under way ahead of the record being finished.
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "graphics/printer.h"
#include "platform/worker_pool.h"
#include "reports/report_common.h"
#include "storage/records.h"
#include "storage/security_list.h"

namespace tw {

template <class Job>
struct ListJobs {
    // Which records take part: every record, or only the analysed securities.
    bool analysed_only = true;
    // Esc is looked for after every record finished (the report runs); false for the
    // programs without a keyboard.
    bool stop_on_esc = true;
    // On this thread, as the walk reaches the record: fills the job; true when the job
    // is to run on a worker (false: it is finished as it stands).
    std::function<bool(const SecurityRecord&, Job&)> prepare;
    // On a worker.
    std::function<void(Job&, int worker)> work;
    // On this thread, in list order.
    std::function<void(const SecurityRecord&, Job&)> finish;
};

// Runs the jobs over the open list with `workers` workers (rating_jobs() for a run). The
// work function gets a worker number below `workers`. false when Esc stopped the walk:
// the jobs under way are dropped or waited for, and nothing more is finished.
template <class Job>
bool run_list_jobs(int workers, const ListJobs<Job>& jobs) {
    struct Entry {
        SecurityRecord record;
        std::unique_ptr<Job> job = std::make_unique<Job>();
        long task = -1;  // the pool's number, -1 when it runs on no worker
    };
    // The entries outlive the pool, whose end waits for the jobs still running.
    std::deque<Entry> entries;
    WorkerPool pool(workers);
    const size_t ahead = static_cast<size_t>(pool.workers()) * 4;
    SecurityRecord record;
    bool more = walk_security_list('F', record);
    for (;;) {
        while (more && entries.size() < ahead) {
            Entry e;
            e.record = record;
            if (!jobs.analysed_only || is_analysed_security(record)) {
                if (jobs.prepare(e.record, *e.job)) {
                    Job* job = e.job.get();
                    e.task = pool.submit([job, &jobs](int worker) { jobs.work(*job, worker); });
                }
            } else {
                e.job.reset();  // passed over; Esc is still looked for after it
            }
            entries.push_back(std::move(e));
            more = walk_security_list('N', record);
        }
        if (entries.empty()) return true;
        Entry e = std::move(entries.front());
        entries.pop_front();
        if (e.job) {
            if (e.task >= 0) pool.wait(e.task);
            jobs.finish(e.record, *e.job);
        }
        if (jobs.stop_on_esc && esc_pressed() == 1) {
            pool.cancel();
            return false;
        }
    }
}

}  // namespace tw
