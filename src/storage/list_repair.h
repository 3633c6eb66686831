#pragma once
// The check and repair of the security list and the account list, run by
// `trendwright --check-lists`. A list whose tree is sound but that lost index blocks or
// data records (a process killed inside a Store or a Delete) gets them back on its free
// lists. A list whose tree cannot be read is rebuilt from its data file: every record
// that is not a free one and holds a valid key goes into a new pair, keys reached through
// what is left of the tree keeping their own record; the damaged pair is kept beside it
// under the name ending "BAD" (SECLBAD.IDX and SECLBAD.DAT), and nothing is deleted.
#include <string>
#include <vector>

namespace tw {

enum class ListCheck {
    absent,     // no such pair in the data path
    sound,      // nothing to do
    reclaimed,  // lost blocks or records given back; sound now
    rebuilt,    // rebuilt from the data file
    failed,     // damaged, and the repair could not be made (nothing was changed)
};

struct ListCheckResult {
    ListCheck state = ListCheck::absent;
    std::string list;     // "SECLIST" or "ACCLIST"
    std::string problem;  // the first fault found, when there was one
    int records = 0;      // records in the list afterwards
    int blocks_reclaimed = 0;
    int records_reclaimed = 0;
    std::string report;   // one line saying what was found and done
};

// Checks (and repairs) the security list, then the account list, of the data path.
std::vector<ListCheckResult> check_and_repair_lists(const std::string& data_path);

// The security list's tree cannot be read: the line for COMM.ER and the reports' message.
constexpr const char* SECURITY_LIST_DAMAGED_ADVICE = "run trendwright --check-lists to repair it";

}  // namespace tw
