#pragma once
// What a killed process leaves in the data path, dealt with at the next start (and by
// --check-lists before it checks): the changes its work notes name are finished (a list
// put in place, a symbol change, a security or an account removal), and the work files
// that hold nothing of value any more are deleted.
#include <string>
#include <vector>

namespace tw {

// The work pair that Include New Data Files fills before it takes the list's place.
constexpr const char* INCLUDE_WORK_LIST_NAME = "~SECLIST";
// Where the old security list moves while the new one takes its place.
constexpr const char* INCLUDE_OLD_LIST_NAME = "~SECLOLD";
// The file a new price file is written as before it takes its ticker's name.
constexpr const char* NEW_PRICE_WORK_FILE_NAME = "NEWPRICE.TMP";
// The work files of a batch of new price files: "NEWP0000.TMP", "NEWP0001.TMP", ... in
// the batch's order (at most NEW_PRICE_BATCH_FILES of them).
constexpr int NEW_PRICE_BATCH_FILES = 10000;
std::string new_price_batch_work_name(int index);

// One line for each thing done (none when there was nothing to do). `complete` is false
// when a change could not be finished (its note stays for the next start).
std::vector<std::string> finish_interrupted_work(const std::string& data_path, bool* complete = nullptr);

}  // namespace tw
