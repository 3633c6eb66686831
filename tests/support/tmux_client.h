#pragma once
// A tmux client attached to a test's tmux server in a pseudo-terminal of its own: it plays
// the terminal emulator tmux runs in, and the test reads every byte tmux sends it (the
// pictures tmux passes through included).
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace tw::testing {

class TmuxClient {
public:
    // Attaches to session "t" of the server at `socket`, as a terminal of type `term` and
    // `columns` x `rows` cells.
    TmuxClient(const std::string& socket, const std::string& term, int columns, int rows);
    ~TmuxClient();
    TmuxClient(const TmuxClient&) = delete;
    TmuxClient& operator=(const TmuxClient&) = delete;

    bool started() const { return pid_ > 0; }
    // Everything tmux has written to the client's terminal so far.
    std::string output() const;

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

}  // namespace tw::testing
