#pragma once
// Host-side plumbing for tests that run the built programs as a person would: temporary
// folders, whole-file reads and writes, and a program run with its output captured.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tw::testing {

// A fresh folder under the host's temporary folder ("<prefix>-XXXXXX"), removed with
// everything in it at the end of its scope. Unlike TempHome it maps no drive.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& prefix = "twtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The bytes of a host file ("" when it cannot be read).
std::string read_host_file(const std::filesystem::path& file);
// Replaces a host file with `bytes`.
void write_host_file(const std::filesystem::path& file, const std::string& bytes);

struct RunResult {
    int code = -1;  // the exit code, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// Runs `program` with `args` and waits for it. The TW_* settings of the test's own
// environment are removed and `env` is added; standard output and error are captured.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {});
// A program started and not yet waited for (several can run at once); waited for at the
// end of its scope at the latest.
struct RunningProgram {
    int pid = -1;
    std::unique_ptr<TempDir> io;  // where its output is caught
    RunningProgram() = default;
    RunningProgram(RunningProgram&& other) noexcept : pid(other.pid), io(std::move(other.io)) { other.pid = -1; }
    ~RunningProgram();
};
// As run_program, without waiting; wait_program waits and gives the result.
RunningProgram start_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {});
RunResult wait_program(RunningProgram& running);
// The program as the unprivileged user can start it: itself, or, when a folder above it is
// closed to that user (a checkout in root's home), a copy with its message file in a
// folder every user can enter. Empty, with the reason in *why, when neither can be had:
// a test then skips and prints the reason.
std::filesystem::path unprivileged_program(const std::filesystem::path& program, std::string* why);
// As run_program, but a test running as root runs the program as the user "nobody"
// (user and group 65534), whom mode bits bind as they bind any user. The program is
// the one unprivileged_program gives (exit code 127 and the reason when there is none).
RunResult run_program_unprivileged(const std::filesystem::path& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = {});
// The uid run_program_unprivileged runs as (the test's own one when it is not root).
unsigned unprivileged_uid();

}  // namespace tw::testing
