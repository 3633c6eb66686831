#pragma once
// Pictures through tmux. tmux draws its panes from what it understood of them and drops
// picture sequences, but passes on a sequence wrapped as ESC P tmux; ... ESC \ (every ESC
// inside doubled) to the terminal it runs in, when its option allow-passthrough is on.
// Such a sequence reaches that terminal at once, at whatever place its cursor is, so it
// carries its own cursor move in the outer terminal's lines and columns.
#include <string>

namespace tw {

// What tmux says about the pane and the terminal it is shown in.
struct TmuxFacts {
    bool answered = false;            // tmux could be asked
    std::string client_term;          // TERM of the terminal tmux runs in ("" with no client)
    std::string client_features;      // tmux's feature list of that terminal ("RGB,sixel,...")
    bool passthrough = false;         // allow-passthrough is on (or all)
    int pane_top = 0, pane_left = 0;  // where the pane lies in that terminal
};

// Reads the one line that `tmux display-message -p` gives for TMUX_QUERY_FORMAT; false
// when it is not such a line.
[[nodiscard]] bool parse_tmux_reply(const std::string& line, TmuxFacts& facts);
extern const char* const TMUX_QUERY_FORMAT;

// Asks the tmux of this process's environment (the tmux program found through PATH, at
// most `timeout_ms`, without a shell); facts.answered is false when it gave no answer.
TmuxFacts query_tmux(int timeout_ms = 500);

// `sequence` wrapped for tmux's passthrough.
std::string tmux_wrapped(const std::string& sequence);

}  // namespace tw
