/*
 * Repeats an operation on the same starting files, each time with a DOS fault at another change,
 * and lets the caller's check judge what is left. FolderSnapshot can supply the starting state by
 * putting a folder's files back.
 */
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/armed_fault.h"

namespace tw::testing {

namespace fs = std::filesystem;

FolderSnapshot::FolderSnapshot(std::string host_folder) : folder_(std::move(host_folder)) {
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files_[fs::relative(entry.path(), folder_).string()] = bytes.str();
    }
}

// Files added since the snapshot are deleted, then all recorded ones are rewritten, which also
// brings back deleted files and their folders. Folders added since then stay.
void FolderSnapshot::restore() const {
    std::vector<fs::path> extra;
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
        if (entry.is_regular_file() && !files_.count(fs::relative(entry.path(), folder_).string()))
            extra.push_back(entry.path());
    // Removal waits until the walk is over, so the iterator never runs over a folder that is
    // changing.
    for (const fs::path& p : extra) fs::remove(p);
    for (const auto& [name, bytes] : files_) {
        const fs::path p = fs::path(folder_) / name;
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
}

std::string SweepRun::label() const {
    if (undisturbed()) return "undisturbed";
    const char* what = fault == SweepFault::stop        ? "stopped"
                       : fault == SweepFault::fail_once ? "failed"
                                                        : "failing";
    return std::string(what) + " at change " + std::to_string(at);
}

// With 3 changes and 2 kinds of fault, the operation runs 1 + 2 * 3 = 7 times. Returns the number
// of changes.
long sweep_every_change(const Sweep& sweep, std::initializer_list<SweepFault> faults) {
    DosFault counting;
    counting.kind = DosFaultKind::stop;
    counting.calls = DosFaultCalls::changes;
    // Set far beyond any expected count, so this fault only counts the changes and does not
    // strike.
    counting.after = 1L << 30;
    long calls = 0;
    sweep.reset();
    {
        ArmedFault armed(counting);
        EXPECT_TRUE(sweep.operation()) << "the undisturbed run fails";
        calls = dos_fault_calls_seen();
    }
    sweep.check(SweepRun{SweepFault::stop, -1}, true);
    for (SweepFault fault : faults) {
        for (long at = 0; at < calls; ++at) {
            const SweepRun run{fault, at};
            SCOPED_TRACE(run.label());
            sweep.reset();
            DosFault f;
            f.kind = fault == SweepFault::stop ? DosFaultKind::stop : DosFaultKind::write_fault;
            f.calls = DosFaultCalls::changes;
            f.after = at;
            // Only fail_once lets later changes succeed again.
            f.persistent = fault != SweepFault::fail_once;
            bool reported = false;
            {
                ArmedFault armed(f);
                reported = sweep.operation();
            }
            // The inner scope has disarmed the fault by now, so the check can use the file
            // services undisturbed.
            sweep.check(run, reported);
        }
    }
    return calls;
}

}  // namespace tw::testing
