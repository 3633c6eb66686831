#pragma once
// The communication log "COMM.ER" in the current directory: one message per line, each
// ended by CR LF. The communications program and the portfolio update append to it; the
// Display Communication Messages screen lists it page by page, prints and deletes it.
#include <string>

namespace tw {

constexpr const char* COMM_LOG_FILE = "COMM.ER";
constexpr int COMM_LOG_LINE_MAX = 80;   // longest text append_comm_log writes
constexpr int COMM_LOG_PIECE = 79;      // lines are read in pieces of at most this much
constexpr int COMM_PRINT_HELP = 48;
constexpr int COMM_DELETE_HELP = 49;

// Appends the text (cut to 80 characters; a line break inside it ends it there; any
// other byte outside printable ASCII written as "?") and a line break to "COMM.ER", creating the file when missing. 0 when the whole line was
// written, 1 otherwise (also when the file cannot be opened: then nothing is written).
int append_comm_log(const std::string& text);

// The menu operation: the paged list, then the print and delete questions.
void display_communication_messages();

// The log on the printer, with a header on every page; nothing when the file is missing
// or the printer reports a time-out, an I/O error or paper out.
void print_comm_log();
// The four header lines of a page of the printed log.
void comm_report_header(int page);

}  // namespace tw
