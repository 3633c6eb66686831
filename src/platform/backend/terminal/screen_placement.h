#pragma once
// Where the 80 x 25 PC screen goes in a terminal of any size: centred in a larger one,
// and in a smaller one a request to grow (the xterm window-size sequence, which most
// terminal emulators honour) and a notice saying what size is needed and how to get it.
#include <string>
#include <vector>

namespace tw {

struct ScreenPlacement {
    bool fits = false;      // the terminal holds the whole screen
    int top = 0, left = 0;  // the screen's first row and column in the terminal
};

// The placement of a rows x columns screen in a terminal of lines x cols.
ScreenPlacement place_screen(int lines, int cols, int rows = 25, int columns = 80);

// The request that asks the terminal to grow to at least rows x columns (keeping a
// larger dimension as it is): CSI 8 ; height ; width t.
std::string grow_request(int lines, int cols, int rows = 25, int columns = 80);

// The lines of the notice for a terminal too small, each at most `cols` wide (longer
// parts are cut into pieces), in the order shown.
std::vector<std::string> enlarge_notice_lines(int lines, int cols);

}  // namespace tw
