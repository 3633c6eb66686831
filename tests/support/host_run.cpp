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

RunningProgram start(const fs::path& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, bool unprivileged) {
    RunningProgram running;
    running.io = std::make_unique<TempDir>("twrun");
    const std::string out = (running.io->path / "out").string(), err = (running.io->path / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "TW_", 3) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (unprivileged && ::geteuid() == 0) {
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
    running.pid = -1;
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

RunResult run_program_unprivileged(const fs::path& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
    RunningProgram running = start(program, args, env, true);
    return wait_program(running);
}

unsigned unprivileged_uid() { return ::geteuid() == 0 ? NOBODY : ::geteuid(); }

}  // namespace tw::testing
