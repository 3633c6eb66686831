/*
 * Starts a tmux client in a child process behind a pseudo-terminal and collects what it writes
 * there. In the parent, the constructor starts a thread that appends each read to output_ under
 * mutex_, and output() copies the text under the same lock. The destructor ends the thread first,
 * then the child, and closes the descriptor last, since the thread reads from it.
 */
#include "support/tmux_client.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tw::testing {

TmuxClient::TmuxClient(const std::string& socket, const std::string& term, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) return;
    if (pid == 0) {
        setenv("TERM", term.c_str(), 1);
        // With TMUX inherited, tmux would take this for a nested client and refuse to attach.
        unsetenv("TMUX");
        execlp("tmux", "tmux", "-S", socket.c_str(), "attach", "-t", "t", static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    reader_ = std::thread([this] {
        char buffer[65536];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            // The 50 ms limit brings the loop back to stop_ even when tmux is silent, so the
            // destructor's join can end.
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<size_t>(n));
        }
    });
}

TmuxClient::~TmuxClient() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
}

std::string TmuxClient::output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

}  // namespace tw::testing
