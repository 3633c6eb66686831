#pragma once
// Every disk change of an operation, in turn: the process stopped dead there (that call
// and every later change are dropped, as a kill would leave the disk) or that one call
// failing with a write fault while the rest go through. The home is put back before each
// run, and a check of the caller's looks at what the run left.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/dos_faults.h"

namespace tw::testing {

// A copy of every file under a host folder, put back exactly: files made since go,
// files changed or removed come back as they were.
class FolderSnapshot {
public:
    explicit FolderSnapshot(std::string host_folder);
    void restore() const;

private:
    std::string folder_;
    std::map<std::string, std::string> files_;  // path below the folder -> bytes
};

enum class SweepFault {
    stop,       // the process killed at that call
    fail_once,  // that call fails, the later ones go through
    fail_on,    // that call and every later change fail (a disk that stays broken)
};

struct SweepRun {
    SweepFault fault = SweepFault::stop;
    long at = 0;  // the counted change the fault strikes (0: the first); -1: undisturbed
    bool undisturbed() const { return at < 0; }
    std::string label() const;
};

struct Sweep {
    std::function<void()> reset;      // the home as before the operation
    std::function<bool()> operation;  // runs it; true when it says it succeeded
    // The home after a run, and what the operation said.
    std::function<void(const SweepRun& run, bool reported)> check;
};

// Runs the operation once undisturbed to count the changes it makes (that run must
// succeed), then once per change and fault. The count of changes.
long sweep_every_change(const Sweep& sweep,
                        std::initializer_list<SweepFault> faults = {SweepFault::stop, SweepFault::fail_once});

}  // namespace tw::testing
