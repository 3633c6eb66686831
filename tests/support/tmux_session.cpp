/*
 * Runs a shell command in a private tmux server and drives it with further tmux commands. After
 * the start, the methods reach the server through tmux(), which puts the socket in front of the
 * arguments and returns what tmux prints. The waiting methods capture the pane repeatedly and keep
 * the latest capture in last_, where wait_for_exit then finds the exit code.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace tw::testing {

namespace {

constexpr const char* EXIT_MARK = "PROGRAM-EXIT ";

// Together with the process id this gives each session its own socket path, also when several test
// programs run side by side.
int session_count = 0;

}  // namespace

bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string command_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    pclose(p);
    return out;
}

std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so the word is closed, an escaped
        // quote added and the word opened again: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string without_tw_settings(const std::string& command) {
    std::string out = "env";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "TW_", 3) != 0) continue;
        const char* equals = std::strchr(*e, '=');
        // The name is the part before the equals sign: TW_A=1 adds -u 'TW_A', and env then drops
        // that variable for the command.
        if (equals) out += " -u " + shell_quoted(std::string(*e, static_cast<size_t>(equals - *e)));
    }
    return out + " " + command;
}

TmuxSession::TmuxSession(const std::string& command, const std::string& term, int columns, int rows) {
    socket_ = ::testing::TempDir() + "/tw_tmux_" + std::to_string(getpid()) + "_" +
              std::to_string(++session_count);
    // The pane outlives the command (sleep), so the test can read how it ended.
    const std::string inner = "env TERM=" + term + " " + command + "; echo " + EXIT_MARK + "$?; sleep 60";
    started_ = std::system(("tmux -S " + shell_quoted(socket_) + " -f /dev/null new-session -d -s t -x " +
                            std::to_string(columns) + " -y " + std::to_string(rows) + " " + shell_quoted(inner))
                               .c_str()) == 0;
}

TmuxSession::~TmuxSession() { tmux("kill-server >/dev/null 2>&1"); }

std::string TmuxSession::tmux(const std::string& arguments) const {
    return command_output("tmux -S " + shell_quoted(socket_) + " " + arguments);
}

std::string TmuxSession::screen(bool escapes) const {
    return tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t t");
}

void TmuxSession::keys(const std::string& names) const { tmux("send-keys -t t " + names); }

void TmuxSession::paste(const std::string& bytes, bool bracketed) const {
    // The bytes go through a file instead of the command line, so no shell quoting touches them
    // and zero bytes survive as far as tmux.
    const std::string file = socket_ + ".paste";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    tmux("load-buffer -b paste " + shell_quoted(file));
    tmux(std::string("paste-buffer -d -b paste -t t") + (bracketed ? " -p" : ""));
    std::remove(file.c_str());
}

bool TmuxSession::wait_until_still(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    last_ = screen();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const std::string now = screen();
        const auto t = std::chrono::steady_clock::now();
        if (now != last_) {
            last_ = now;
            // The quiet time counts from the last change seen: with 150 ms and a change at 100 ms,
            // the first unchanged capture at 250 ms or later ends the wait.
            since = t;
        } else if (t - since >= quiet) {
            return true;
        }
        if (t >= until) return false;
    }
}

void TmuxSession::resize(int columns, int rows) const {
    tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::record_output(const std::string& file) const {
    // Quoted twice: the inner quotes keep the file name whole in the shell tmux starts for the
    // pipe, the outer ones keep the cat command one argument here.
    tmux("pipe-pane -o -t t " + shell_quoted("cat >> " + shell_quoted(file)));
}

bool TmuxSession::wait_for(const std::string& text, bool escapes, std::chrono::milliseconds timeout) {
    return poll_until(
        [&] {
            last_ = screen(escapes);
            return last_.find(text) != std::string::npos;
        },
        timeout);
}

bool TmuxSession::wait_for_absence(const std::string& text, std::chrono::milliseconds timeout) {
    return poll_until(
        [&] {
            last_ = screen();
            return last_.find(text) == std::string::npos;
        },
        timeout);
}

int TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    // The capture has no colour sequences, so the digits follow the mark directly and atoi stops
    // at the end of the line.
    if (!wait_for(EXIT_MARK, false, timeout)) return -1;
    const size_t at = last_.find(EXIT_MARK) + std::char_traits<char>::length(EXIT_MARK);
    return std::atoi(last_.c_str() + at);
}

}  // namespace tw::testing
