/*
 * Asks tmux for one line of facts about its client and the pane, and wraps sequences for its
 * passthrough. query_tmux runs the tmux program with its output on a pipe, collects the reply and
 * waits for the child under one deadline, then hands the text to parse_tmux_reply, which fills the
 * facts only when the whole line is sound. A failure on the way returns the facts at their
 * defaults, with answered false.
 */
#include "platform/backend/terminal/tmux_passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace tw {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    // Starting with one empty part keeps empty fields in their places: "a||b" gives three parts,
    // an empty text gives one.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

bool read_count(const std::string& text, int& value) {
    // Five digits at most keep the value within 99999, so it cannot overflow. After a failure
    // value may hold a part of the number: "12x" leaves 12.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The lines a status line at the top takes: "status" is off, on, or 2 to 5 lines.
int status_lines_above(const std::string& status, const std::string& position) {
    if (position != "top" || status == "off" || status == "0") return 0;
    int lines = 1;
    if (status != "on" && status != "1" && !read_count(status, lines)) return 0;
    return lines;
}

}  // namespace

const char* const TMUX_QUERY_FORMAT =
    "tw1|#{client_termname}|#{client_termfeatures}|#{allow-passthrough}|#{pane_top}|#{pane_left}|#{status}|"
    "#{status-position}";

bool parse_tmux_reply(const std::string& reply, TmuxFacts& facts) {
    std::string line = reply;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::vector<std::string> f = split(line, '|');
    // The count and order of the fields follow TMUX_QUERY_FORMAT, so the two change together; a
    // '|' inside a value makes more fields and the line is refused.
    if (f.size() != 8 || f[0] != "tw1") return false;
    TmuxFacts out;
    out.client_term = f[1];
    out.client_features = f[2];
    // A choice option shows as its name or its number: off (0), on (1), all (2).
    out.passthrough = f[3] == "on" || f[3] == "all" || f[3] == "1" || f[3] == "2";
    if (!read_count(f[4], out.pane_top) || !read_count(f[5], out.pane_left)) return false;
    // pane_top becomes a line of the outer terminal: 5 with a status of "2" at the top gives 7.
    out.pane_top += status_lines_above(f[6], f[7]);
    out.answered = true;
    facts = out;
    return true;
}

TmuxFacts query_tmux(int timeout_ms) {
    TmuxFacts facts;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return facts;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string format = TMUX_QUERY_FORMAT;
    char* argv[] = {const_cast<char*>("tmux"), const_cast<char*>("display-message"), const_cast<char*>("-p"),
                    const_cast<char*>(format.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return facts;
    }
    std::string reply;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                std::chrono::steady_clock::now())
                              .count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // 0 is the end of the reply: the parent has closed its own write end, so the pipe ends
        // when the child's side closes.
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
        if (reply.size() > 4096) break;  // no answer of tmux is this long
    }
    ::close(out[0]);
    int status = 0;
    // The child may close its output before it exits, so the wait polls against the same deadline;
    // a child killed for lateness is still reaped and leaves no zombie.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {  // still running after the time given
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return facts;
        }
        ::usleep(2000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return facts;
    (void)parse_tmux_reply(reply, facts);
    return facts;
}

std::string tmux_wrapped(const std::string& sequence) {
    std::string out = "\x1bPtmux;";
    for (char c : sequence) {
        // ESC [ c goes out as ESC ESC [ c, so no ESC inside can be taken for the start of the
        // closing ESC \.
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    return out + "\x1b\\";
}

}  // namespace tw
