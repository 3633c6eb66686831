#pragma once
// `trendwright --check-lists`: the menu-free check and repair of the security list, the
// account list and the transaction files in the data path of the home's system
// parameters, after the work a stopped program left half done is finished.
#include <string>
#include <vector>

namespace tw {

// Finishes interrupted work, checks and repairs every pair; one line per pair (and what
// to do next) in `lines`. 0 when all are sound or were repaired (or are absent), 1 when
// one could not be, or interrupted work could not be finished.
int check_lists_of_home(std::vector<std::string>& lines);

}  // namespace tw
