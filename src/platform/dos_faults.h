#pragma once
// Fault injection for the DOS file services: a test arms one fault, and the DOS calls it
// counts then fail the way a sick disk fails. The n-th write can fail, the disk can fill
// up (a short write, then nothing more fits), or the disk can "stop" at a chosen call as
// if the process had been killed there: that call and every later change are dropped
// while reads go on, so the files keep exactly the state they had at the kill.
// Nothing is armed outside tests; an unarmed layer costs one test per call.
#include <string>

namespace tw {

enum class DosFaultKind {
    write_fault,  // the call fails with DOS_WRITE_FAULT
    disk_full,    // a write reaches disk only in part (`partial_bytes`), error DOS_DISK_FULL
    stop,         // the call and all later changes do nothing (reads still work)
};

// Which calls count towards the trigger and can fail.
enum class DosFaultCalls {
    writes,   // dos_write only
    changes,  // every call that changes the disk: write, create, truncate, delete, rename,
              // make directory
};

struct DosFault {
    DosFaultKind kind = DosFaultKind::disk_full;
    DosFaultCalls calls = DosFaultCalls::writes;
    // Counted calls that succeed before the fault strikes (0: the first one fails).
    long after = 0;
    // The fault stays: every later counted call fails too (a full disk stays full). A stop
    // always stays.
    bool persistent = true;
    // For disk_full: bytes of the failing write that still reach the disk.
    long partial_bytes = 0;
    // Only calls on host paths containing this text (case-insensitive) count; empty: all.
    // Handles keep their path only while a fault is armed, so arm it before opening.
    std::string path_contains;
};

// Arms `fault` and resets the call count.
void dos_arm_fault(const DosFault& fault);
// Disarms; the disk behaves again.
void dos_disarm_fault();
// Counted calls seen since arming (a dry run with `after` out of reach counts the calls
// an operation makes, so a test can then stop it at each one in turn).
long dos_fault_calls_seen();
// True once the armed fault has struck.
bool dos_fault_struck();

namespace detail {
// Hooks of the host file services. `fault_armed()` is the cheap test every call makes. For a counted call `fault_check` returns true when it must fail; `kind` then
// says how.
bool fault_armed();
bool fault_check(DosFaultCalls call, const std::string& host_path, DosFaultKind& kind, long& partial_bytes);
}  // namespace detail

}  // namespace tw
