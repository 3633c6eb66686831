#pragma once
// The communications program: the command text it is started with, its items over the
// CSV files of the home's INBOX folder, and the restart of the main program.
#include <string>

#include "tele/csv_import.h"
#include "tele/data_download.h"

namespace tw {

constexpr const char* TELE_INBOX = "C:\\INBOX\\";
constexpr const char* TELE_DONE = "C:\\INBOX\\DONE\\";

// The hand-over command text "DS n mode letter phone port baud path \"credentials\"".
struct TeleCommand {
    int item = -1;  // 0 to 6
    int video_mode = 3;
    char network = 'A';
    std::string phone;  // may be empty or hold spaces
    int port = 0;
    int baud = 0;
    std::string data_path;    // ends in a backslash
    std::string credentials;  // the text between the quotes
};

// Puts the credentials of the hand-over's environment variable in place of the command
// text's placeholder (system_parameters.h); a command text with credentials of its own
// (typed by hand) keeps them. The variable is removed in any case, so it never travels
// on to the main program.
void take_tele_credentials(TeleCommand& command);

// Parses the command text. 0 when it is one (items 0 to 6, a data path that stays on its
// drive: letters, digits, "_", "-", "." names between backslashes, no ".." and no
// other drive forms); -1 otherwise, with the reason in *problem.
int parse_tele_command(const std::string& text, TeleCommand& command, std::string* problem = nullptr);

// Status texts given back to the main program.
constexpr const char* TELE_STATUS_COMPLETE = "0";
constexpr const char* TELE_STATUS_CANCELLED = "1";

struct TeleResult {
    bool completed = false;  // the run completed (rows may still have been logged)
    ImportCounts counts;
};

// The line of "COMM.ER" that starts a run: date, time and the item's title (any other
// number: the command text was not usable), so that runs can be told apart.
void log_tele_run_start(int item);

// Runs the item with its own screen (its run line logged first). Item 5 asks for a ticker, item 3 for a time of
// day, item 6 shows its own small menu. Every problem goes to "COMM.ER". With a data
// service, the items that take prices (0, 1, 2, 3, 5) first download the missing days of
// their tickers into the inbox; a download stopped with Esc leaves the run not completed.
TeleResult run_tele_item(const TeleCommand& command, const DataService& service = {});

// The imports of the items on their own (no screen), for tests and the benchmark.
// `tickers` restricts the import (Data Base, Portfolio, Single Security); empty: every
// file. Files that were imported move to the DONE folder.
TeleResult import_inbox(const TeleCommand& command, const std::set<std::string>* tickers, bool add_new,
                        bool overwrite);

// The tickers of the security list (data path), and those held in the portfolio files;
// *files_found tells whether there was an account list with at least one transaction file.
std::set<std::string> security_list_tickers(const std::string& data_path);
std::set<std::string> portfolio_tickers(const std::string& data_path, bool* files_found = nullptr);

// Item 1 without its screen: the import for the tickers held in the portfolio files. With
// no portfolio files it imports nothing, says so in "COMM.ER" and reports the run as not
// completed.
TeleResult import_portfolio(const TeleCommand& command);

// Starts the main program again with "TELE", the item, the video mode and the status.
// Returns only when that failed (the DOS error code).
int restart_main_program(int item, int video_mode, bool completed);

}  // namespace tw
