#pragma once
// The readable source of the message file and the writer of its block layout (the
// layout is described in src/tui/messages.h).
//
// Source format, line by line:
//   # ...                                       a comment (only outside message texts'
//                                               own lines; "|#" is a display line)
//   (empty line)                                ignored
//   message N box TOP BOTTOM LEFT RIGHT style S starts message N (1 to 32767): its box
//                                               on the 80 x 25 screen and frame style 0-5
//   >HEADER                                     the header line, exactly once, right
//                                               after the message line; the title is
//                                               its text from column 16 (0-based)
//   |TEXT                                       a display line; TEXT is everything after
//                                               the "|" (an empty one is a blank line)
// A message without display lines is a one-line message that shows its header. Texts
// are printable ASCII; trailing blanks are dropped. Every line must fit the box's text
// columns, the box must lie on the screen with at least one text row, and a number may
// be used once.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::msgc {

struct SourceMessage {
    int number = 0;
    int top = 0, bottom = 0, left = 0, right = 0, style = 0;
    std::string header;
    std::vector<std::string> lines;  // display lines; empty for a one-line message
    int source_line = 0;             // line of the "message" line
};

struct SourceError {
    int line = 0;  // 1-based line of the source, 0 when not tied to a line
    std::string text;
};

// Parses the source text. Result 0 and the messages in source order, or -1 with the
// first error.
int parse_message_source(const std::string& source, std::vector<SourceMessage>& messages, SourceError& error);

// The text columns of a box: the width a display line may have.
int box_text_width(int left, int right);

// The bytes of the message file for the messages (any order; numbers unique). Directory
// blocks come first, then each message's text in its own chain of blocks; word 506 of
// block 1 names the next block never used and word 508 the (empty) free chain.
std::vector<uint8_t> build_message_file(const std::vector<SourceMessage>& messages);

}  // namespace tw::msgc
