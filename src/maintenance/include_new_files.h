#pragma once
// Include New Data Files: the security list built again from the headers of the price
// files found in the data path, each shown as it is found.
#include <string>

namespace tw {

// The list is built into a work pair ("~SECLIST") and put in the place of the security
// list as one (pair_replace.h), with the price files that take their tickers' names,
// only when every file was read: whatever stops it leaves the old list or the new one. A
// file whose header ticker cannot be a file name, or whose ticker's name is taken by
// another file, is left out with one line in "COMM.ER". Result: the number of securities
// listed, -1 when the new list could not be made or put in place (the old list stays),
// or -2 when putting it in place failed halfway and could not be undone: the next start
// finishes it (and "COMM.ER" says so, when it can still be written).
int include_new_data_files(const std::string& data_path);

}  // namespace tw
