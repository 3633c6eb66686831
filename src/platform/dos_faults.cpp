// The armed fault of the DOS file services and its call count.
#include "platform/dos_faults.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"

namespace tw {
namespace {

struct FaultState {
    bool armed = false;
    DosFault fault;
    std::string needle;  // path_contains in capitals
    long seen = 0;
    bool struck = false;
};
FaultState g_fault;

}  // namespace

void dos_arm_fault(const DosFault& fault) {
    g_fault = FaultState{true, fault, ascii_upper(fault.path_contains), 0, false};
}

void dos_disarm_fault() { g_fault = FaultState{}; }

long dos_fault_calls_seen() { return g_fault.seen; }

bool dos_fault_struck() { return g_fault.struck; }

namespace detail {

bool fault_armed() { return g_fault.armed; }

bool fault_check(DosFaultCalls call, const std::string& host_path, DosFaultKind& kind, long& partial_bytes) {
    if (!g_fault.armed) return false;
    const DosFault& f = g_fault.fault;
    // A stopped disk takes no change of any kind, whatever the fault counted.
    if (g_fault.struck && f.kind == DosFaultKind::stop) {
        kind = DosFaultKind::stop;
        partial_bytes = 0;
        return true;
    }
    if (f.calls == DosFaultCalls::writes && call != DosFaultCalls::writes) return false;
    if (!g_fault.needle.empty() && ascii_upper(host_path).find(g_fault.needle) == std::string::npos) return false;
    const long index = g_fault.seen++;
    const bool strikes = g_fault.struck ? f.persistent : index >= f.after;
    if (!strikes) return false;
    kind = f.kind;
    // Only the first failing write of a full disk gets part of its bytes through.
    partial_bytes = g_fault.struck ? 0 : std::max(0L, f.partial_bytes);
    g_fault.struck = true;
    return true;
}

}  // namespace detail
}  // namespace tw
