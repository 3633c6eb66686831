#pragma once
// The check and repair of the security list, the account list and each account's
// transaction files, run by `trendwright --check-lists`. A pair whose tree is sound but
// that lost index blocks or data records (a process killed inside a Store or a Delete)
// gets them back on its free lists; keys that lead to no record (a data file lost beneath
// its index) go. A list whose tree cannot be read, whose keys read records of other keys
// (an index over another list's data), or whose data file holds records past what its
// index handed out (an index lost and begun again) is rebuilt from its data file: every
// record that is not a free one and holds a valid key goes into a new pair, keys reached
// through what is left of the tree keeping their own record (transactions, whose records
// hold no key, keep the numbers the tree gives them; the others are numbered after the
// greatest). The new pair goes in place as one (pair_replace.h); the damaged pair is kept
// under the name ending "BAD" (SECLBAD.IDX and SECLBAD.DAT; PFB + code for a transaction
// pair), and nothing is deleted.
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
    std::string list;     // "SECLIST", "ACCLIST", or "PFT" and an account code
    std::string problem;  // the first fault found, when there was one
    int records = 0;      // records in the list afterwards
    int blocks_reclaimed = 0;
    int records_reclaimed = 0;
    std::string report;  // one line saying what was found and done
};

// Checks (and repairs) the security list, the account list, then each transaction pair
// ("PFT" + account code, in code order) of the data path.
std::vector<ListCheckResult> check_and_repair_lists(const std::string& data_path);

// The security list's tree cannot be read: the line for COMM.ER and the reports' message.
constexpr const char* SECURITY_LIST_DAMAGED_ADVICE = "run trendwright --check-lists to repair it";

}  // namespace tw
