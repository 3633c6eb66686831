#pragma once
// A program in a pseudo-terminal of tmux, which plays the terminal emulator: the test
// reads the drawn screen back from tmux and types keys through it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_lines.h"

namespace tw::testing {

bool have_tmux();
// The standard output of a shell command.
std::string command_output(const std::string& command);
// `text` as one word for the shell.
std::string shell_quoted(const std::string& text);

// `command` run without the TW_* settings of the test's own environment.
std::string without_tw_settings(const std::string& command);
// screen_lines (support/screen_lines.h) reads a captured pane as lines of code points.

// One tmux server on a private socket with one session of `columns` x `rows` running
// `command` (a shell command line) with TERM set to `term`. The pane stays after the
// command ends and then shows "PROGRAM-EXIT <exit code>".
class TmuxSession {
public:
    explicit TmuxSession(const std::string& command, const std::string& term = "tmux-256color", int columns = 80,
                         int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    // The pane's text, with the colour and attribute sequences when `escapes`.
    std::string screen(bool escapes = false) const;
    // Key names as tmux send-keys takes them ("F1", "Escape", "C-Left", "x").
    void keys(const std::string& names) const;
    // Writes `bytes` to the program in one write, as a paste does; `bracketed` puts the
    // paste marks around them when the program has asked for bracketed paste.
    void paste(const std::string& bytes, bool bracketed) const;
    // Polls the pane until it has not changed for `quiet`; false when `timeout` passes
    // first. The last screen is in last().
    bool wait_until_still(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void resize(int columns, int rows) const;
    // From now on, appends every byte the program writes to the pane to `file`, before
    // tmux reads it (escape sequences tmux itself would not show included).
    void record_output(const std::string& file) const;
    // Polls the pane until it shows `text`; false (and the last screen in last()) when
    // `timeout` passes first.
    bool wait_for(const std::string& text, bool escapes = false,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // As wait_for, until the pane no longer shows `text`.
    bool wait_for_absence(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the end of the command; its exit code, or -1 when it has not ended in time.
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    const std::string& last() const { return last_; }
    // The server's socket, for a client attached to it (support/tmux_client.h).
    const std::string& socket() const { return socket_; }
    // A tmux command on this server ("set -g allow-passthrough on"); its output.
    std::string command(const std::string& arguments) const { return tmux(arguments); }
    // Calls `done` every 30 ms until it is true (true) or `timeout` passes (false).
    template <class Done>
    static bool poll_until(Done done, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }

private:
    std::string tmux(const std::string& arguments) const;
    std::string socket_;
    std::string last_;
    bool started_ = false;
};

}  // namespace tw::testing
