#pragma once
// The Display Communication Messages screen: the communication log (storage/comm_log.h)
// listed page by page, printed and deleted.
#include "storage/comm_log.h"

namespace tw {

constexpr int COMM_PRINT_HELP = 48;
constexpr int COMM_DELETE_HELP = 49;

// The menu operation: the paged list, then the print and delete questions.
void display_communication_messages();

// The log on the printer, with a header on every page; nothing when the file is missing
// or the printer reports a time-out, an I/O error or paper out.
void print_comm_log();
// The four header lines of a page of the printed log.
void comm_report_header(int page);

}  // namespace tw
