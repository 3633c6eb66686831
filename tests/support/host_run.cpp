/*
 * Forks and runs a built program with its output sent to files in a temporary folder, then reads
 * those files back together with the exit code. Starting and waiting are separate steps, joined by
 * a RunningProgram that owns the child's pid and its output folder. For an unprivileged run the
 * program is tried where it stands, then as a copy in a folder opened to every user, and the child
 * gives up root just before it executes it.
 */
#include "support/host_run.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace tw::testing {

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the X's inside pattern itself, so path must be taken from it after the
    // call.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string read_host_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_host_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

namespace {

constexpr uid_t NOBODY = 65534;

// Returns as soon as the child is forked. A failed fork leaves pid at -1, which wait_program
// answers with code -1 and empty output.
RunningProgram start(const fs::path& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, bool unprivileged) {
    RunningProgram running;
    running.io = std::make_unique<TempDir>("twrun");
    const std::string out = (running.io->path / "out").string(), err = (running.io->path / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The names are gathered first and removed after the walk, since unsetenv changes the
        // environ array being walked. An entry TW_X=1 gives the name TW_X.
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "TW_", 3) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        // Opened while still root: mkdtemp makes the folder with mode 0700, so the unprivileged
        // user could not open files in it, but descriptors already open stay usable.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (unprivileged && ::geteuid() == 0) {
            // The groups go before the user, because after setuid the process may no longer change
            // them. Code 126 marks a failure here, 127 a failed execv.
            if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(126);
        }
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    running.pid = pid;
    return running;
}

}  // namespace

RunningProgram::~RunningProgram() {
    // Runs before the member io is destroyed, so the output folder stays until the program has
    // ended.
    if (pid > 0) wait_program(*this);
}

RunningProgram start_program(const fs::path& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
    return start(program, args, env, false);
}

RunResult wait_program(RunningProgram& running) {
    RunResult r;
    if (running.pid <= 0) return r;
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    // Marks the child as collected: the destructor then does not wait again, and a second call
    // gives a default result.
    running.pid = -1;
    // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_host_file(running.io->path / "out");
    r.err = read_host_file(running.io->path / "err");
    return r;
}

RunResult run_program(const fs::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env) {
    RunningProgram running = start(program, args, env, false);
    return wait_program(running);
}

namespace {

// Whether the unprivileged user can start `program`: every folder above it open to it and
// the file executable. Asked in a child that has become that user.
bool reachable_unprivileged(const fs::path& program) {
    if (::geteuid() != 0) return ::access(program.c_str(), X_OK) == 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves by _exit so that it does not run the parent's static destructors, one
        // of which removes the copied programs, or flush the parent's buffered output a second
        // time.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(2);
        ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Copies of programs in a folder every user can enter, removed when the tests end.
struct ReachableCopies {
    fs::path folder;
    ~ReachableCopies() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

}  // namespace

fs::path unprivileged_program(const fs::path& program, std::string* why) {
    if (reachable_unprivileged(program)) return program;
    // One folder serves the whole test process: made at the first need, shared by later calls and
    // removed at exit.
    static ReachableCopies copies;
    std::error_code ec;
    if (copies.folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tw-unprivileged-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            if (why) *why = "no folder for a copy of the program in " + fs::temp_directory_path().string();
            return {};
        }
        // Noted before anything else can fail, so the destructor removes the folder in every case.
        // The 0700 of mkdtemp is then widened, or the other user could not enter.
        copies.folder = pattern;
        fs::permissions(copies.folder, fs::perms(0755), ec);
    }
    // The program with the files it reads from its own folder.
    const fs::path copy = copies.folder / program.filename();
    if (!fs::exists(copy)) {
        // Each step runs only while ec is clear, so the first error is the one reported below.
        fs::copy_file(program, copy, ec);
        if (!ec) fs::permissions(copy, fs::perms(0755), ec);
        const fs::path messages = program.parent_path() / "KLV.MSG";
        if (!ec && fs::exists(messages) && !fs::exists(copies.folder / "KLV.MSG")) {
            fs::copy_file(messages, copies.folder / "KLV.MSG", ec);
            if (!ec) fs::permissions(copies.folder / "KLV.MSG", fs::perms(0644), ec);
        }
        if (ec) {
            if (why)
                *why = "cannot copy " + program.string() + " to " + copies.folder.string() + ": " + ec.message();
            return {};
        }
    }
    // The copy is tested too, since the temporary folder may itself lie below one closed to that
    // user.
    if (!reachable_unprivileged(copy)) {
        if (why)
            *why = "the user nobody can reach neither " + program.string() + " nor its copy in " +
                   copies.folder.string();
        return {};
    }
    return copy;
}

RunResult run_program_unprivileged(const fs::path& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
    std::string why;
    const fs::path reachable = unprivileged_program(program, &why);
    // Shaped like a failed execv (127), with the reason in err where a test prints it.
    if (reachable.empty()) {
        RunResult r;
        r.code = 127;
        r.err = "cannot run the program as the unprivileged user: " + why;
        return r;
    }
    RunningProgram running = start(reachable, args, env, true);
    return wait_program(running);
}

unsigned unprivileged_uid() { return ::geteuid() == 0 ? NOBODY : ::geteuid(); }

}  // namespace tw::testing
