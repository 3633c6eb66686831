#pragma once
// The communication log "COMM.ER" in the current directory: one message per line, each
// ended by CR LF, at most COMM_LOG_LINE_MAX characters of printable ASCII. The
// communications program, the portfolio update, the list rebuild and the start-up append
// to it; the Display Communication Messages screen lists, prints and deletes it.
#include <string>

namespace tw {

constexpr const char* COMM_LOG_FILE = "COMM.ER";
constexpr int COMM_LOG_LINE_MAX = 80;  // longest text append_comm_log writes
constexpr int COMM_LOG_PIECE = 79;     // lines are read in pieces of at most this much

// Appends the text (cut to 80 characters; a line break inside it ends it there; any
// other byte outside printable ASCII written as "?") and a line break to "COMM.ER",
// creating the file when missing. 0 when the whole line was written, 1 otherwise (also
// when the file cannot be opened: then nothing is written).
int append_comm_log(const std::string& text);

}  // namespace tw
