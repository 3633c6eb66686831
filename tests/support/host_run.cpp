/*
 * Runs a program in a forked child and hands back how it ended and what it printed. The child
 * cleans its environment, points its output at two files in a temporary folder, gives up root if
 * asked, and then becomes the program. The parent waits and reads the files while the folder still
 * exists. Output goes to files, so a talkative program cannot block on a full pipe.
 */
#include "support/host_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <grp.h>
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
    // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
    // real name.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal without throwing out of the
    // destructor.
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

RunResult run(const fs::path& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, bool unprivileged) {
    TempDir io("twrun");
    const std::string out = (io.path / "out").string(), err = (io.path / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The names are gathered first because unsetenv changes the very array this loop walks.
        // "TW_A=1" yields "TW_A".
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "TW_", 3) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        // Opened before root is given up: the folder admits only its owner, but descriptors
        // already open keep working for the other user.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (unprivileged && ::geteuid() == 0) {
            // The groups go first, since after setuid the process may no longer change them. Exit
            // code 126 stands for a failure here, 127 for a failed execv.
            if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(126);
        }
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers lead into the strings of `all`, which must not change before execv.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    // A program killed by signal 9 gives 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_host_file(out);
    r.err = read_host_file(err);
    return r;
}

}  // namespace

RunResult run_program(const fs::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env) {
    return run(program, args, env, false);
}

RunResult run_program_unprivileged(const fs::path& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
    return run(program, args, env, true);
}

unsigned unprivileged_uid() { return ::geteuid() == 0 ? NOBODY : ::geteuid(); }

}  // namespace tw::testing
