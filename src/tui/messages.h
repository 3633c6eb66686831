#pragma once
// The message and help file "KLV.MSG": every help text (F1) and most notices are numbered
// messages kept outside the program, each with its own box.
//
// File layout. A block file of 512-byte blocks numbered from 1 (block n at byte
// (n - 1) * 512); every word is 16-bit little-endian.
//
//   Directory block (block 1 first, further ones chained):
//     0..503   63 entries of 8 bytes; entry k (1..63) at 8 * (k - 1)
//     504      unused
//     506      block 1 only: the next block never used yet (end of the file)
//     508      block 1 only: first block of the free chain (0: none); free blocks are
//              linked through their first word
//     510      next directory block (0: no more)
//   Message n is entry n - 63 * d of the (d + 1)-th directory block, d = (n - 1) / 63.
//
//   Directory entry:
//     0  word  first text block (0: no such message)
//     2  byte  number of display lines
//     3  byte  box top row       4  byte  box bottom row
//     5  byte  box left column   6  byte  box right column
//     7  byte  box frame style (0..5, as draw_box)
//
//   Text block:
//     0    word  next text block of the same message (0: last)
//     2..511     the message's byte stream, continued at byte 2 of the next block
//
//   The byte stream is a run of line records, each: kind ("^" a line that is not the
//   last, "\" the last of two or more, "|" the only line), length L (0..255), L
//   characters; then "~". A record, even its two head bytes, may be split across
//   blocks. The first line is the header: its characters 16..53 are the box title. In a
//   message of two or more lines the header is not displayed; a one-line message shows
//   its only line.
//
// Every byte of the file is treated as untrusted: a chain that loops, a link outside the
// file, a record running past the end or a box outside the screen gives "no message" or
// the lines that could be read, never a crash or a hang.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

constexpr int MESSAGE_ENTRIES_PER_BLOCK = 63;
constexpr int MESSAGE_TITLE_COLUMN = 16;
constexpr int MESSAGE_TITLE_WIDTH = 38;
constexpr char MESSAGE_KIND_MORE = '^';
constexpr char MESSAGE_KIND_LAST = '\\';
constexpr char MESSAGE_KIND_ONLY = '|';
constexpr char MESSAGE_END = '~';

// One message as read from the file.
struct Message {
    int line_count = 0;  // the directory entry's count of display lines
    int top = 0, bottom = 0, left = 0, right = 0, style = 0;
    std::string header;              // the first line
    std::vector<std::string> lines;  // the display lines
    bool complete = false;           // the stream ended with "~" (not cut short)
};

// The box title: the header's characters 16 to 53; empty for a shorter header.
std::string message_title(const Message& message);

// Reads message n (1..32767) from an open file handle. Result 1 and the message when
// its entry exists and at least its header line could be read, else 0.
int read_message(int handle, int n, Message& message);

// The name that show_message(0) opens; set once at start-up ("KLV.MSG", looked up in
// the current directory).
void set_message_file_name(const std::string& dos_name);
const std::string& message_file_name();
bool message_file_is_open();

// 0 opens the message file (too many open files: "Too many open files." on row 24 and
// the fatal stop with exit code 1; any other failure leaves it closed, silently);
// -1 closes it; n > 0 shows message n in its box, paged with PgUp/PgDn, waits for a key
// and restores the screen (nothing when the file is closed or the message is missing).
void show_message(int n);

// The fatal stop of the text interface: ends the program with the exit code. The
// default ends it through the virtual PC (which restores the terminal first); tests
// install one that records the code.
using FatalStopHandler = void (*)(int exit_code);
void set_fatal_stop_handler(FatalStopHandler handler);
void fatal_stop(int exit_code);

}  // namespace tw
