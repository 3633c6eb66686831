// fuzz-libs: tw_platform tw_backend_terminal
// The answer tmux gives about the terminal it runs in comes from outside the program. Any
// bytes are read without a crash, a line that is taken gives a pane place in range, and
// the wrapped form of any sequence holds no bare ESC between its own start and end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/terminal/tmux_passthrough.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tw::TmuxFacts facts;
    if (tw::parse_tmux_reply(bytes, facts)) {
        if (!facts.answered || facts.pane_top < 0 || facts.pane_left < 0 || facts.pane_top > 99999 + 5 ||
            facts.pane_left > 99999) {
            std::fprintf(stderr, "fuzz_tmux_reply: a taken line with facts out of range\n");
            std::abort();
        }
    }
    const std::string wrapped = tw::tmux_wrapped(bytes);
    const size_t start = 7, end = wrapped.size() - 2;  // after "ESC P tmux;", before "ESC \"
    for (size_t i = start; i < end; ++i) {
        if (wrapped[i] != '\x1b') continue;
        if (i + 1 >= end || wrapped[i + 1] != '\x1b') {
            std::fprintf(stderr, "fuzz_tmux_reply: a bare ESC inside the passthrough\n");
            std::abort();
        }
        ++i;
    }
    return 0;
}
