#pragma once
// One program at a time changes a home folder. The programs of the installation take an
// advisory lock (flock) on the lock file "TW.LCK" in the home for as long as they run;
// the file holds the holder's process id and program name, so a second start can say who
// has the home. The lock belongs to the open file, not to the file's existence: a holder
// that dies (killed, crashed) releases it with its descriptors, and the file it leaves
// behind blocks nobody.
//
// Program replacement keeps the lock: dos_exec leaves the lock's descriptor open across
// the exec and names it in TW_HOME_LOCK_FD, and the next program's home_lock_take finds
// it there and goes on holding the same lock. There is no moment in which the home is
// free, so no third program can slip in between the two.
#include <string>

namespace tw {

constexpr const char* HOME_LOCK_FILE = "TW.LCK";
// The environment setting that carries the lock's descriptor across program replacement.
constexpr const char* HOME_LOCK_FD_SETTING = "TW_HOME_LOCK_FD";

enum class HomeLock {
    taken,   // this process holds the home now
    in_use,  // another process holds it (see HomeLockHolder)
    failed,  // the lock file cannot be made or locked (see the problem text)
};

// Who holds a home, as its lock file says (pid 0 when the file does not say).
struct HomeLockHolder {
    long pid = 0;
    std::string program;
};

// Takes the lock of the home folder (a host folder) for `program` ("trendwright"), or
// goes on holding the one that a program replacement handed over. Never waits.
[[nodiscard]] HomeLock home_lock_take(const std::string& home_folder, const std::string& program,
                                      HomeLockHolder* holder, std::string* problem);
// Gives the lock up (also done by the process's end).
void home_lock_release();
// True while this process holds a home's lock.
bool home_lock_held();

// Program replacement: before the exec the lock's descriptor is left open for the next
// program and named in the environment; when the exec failed, it is closed on exec again
// and the setting removed.
void home_lock_pass_on();
void home_lock_pass_on_failed();

// The message of a start refused because the home is in use ("the home folder '/h' is in
// use by tele.exe (process 4711); ...").
std::string home_in_use_text(const std::string& home_folder, const HomeLockHolder& holder);

}  // namespace tw
