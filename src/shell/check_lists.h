#pragma once
// `trendwright --check-lists`: the menu-free check and repair of the security list and
// the account list in the data path of the home's system parameters.
#include <string>
#include <vector>

namespace tw {

// Checks and repairs both lists; one line per list (and what to do next) in `lines`.
// 0 when both are sound or were repaired (or are absent), 1 when one could not be.
int check_lists_of_home(std::vector<std::string>& lines);

}  // namespace tw
