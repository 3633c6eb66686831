#pragma once
// A rebuilt keyed pair put in the place of a list as one: whatever stops it (a failed
// call, a killed process), the list is afterwards the old pair or the new pair, never the
// index of one with the data of the other.
//
// Steps, all in the data path, after the new pair was written whole and closed:
//   1. the work note LISTSWAP.JOB names the new pair, the list, the name the old pair
//      moves aside to, whether the old pair is kept, and the files to rename afterwards;
//   2. each file of the old pair moves aside (index, then data);
//   3. each file of the new pair takes the list's name;
//   4. the renames that go with the new list (price files that take their tickers' names);
//   5. the old pair is deleted (unless kept; what cannot be deleted, the next start deletes);
//   6. the note goes.
// A failed call is undone at once (the list as it was). When the undo fails too, or the
// process was killed, finish_list_replace at the next start completes the steps from
// wherever they stopped: every step can be made again without harm.
#include <string>
#include <utility>
#include <vector>

namespace tw {

constexpr const char* LIST_REPLACE_NOTE = "LISTSWAP.JOB";

struct ListReplace {
    std::string fresh;        // base name (no path) of the complete new pair
    std::string list;         // base name of the list it replaces
    std::string aside;        // base name the old pair moves to
    bool keep_aside = false;  // the old pair stays under `aside` (a damaged pair kept)
    // Files (names in the data path) renamed once the new list is in place; the first
    // of each pair becomes the second.
    std::vector<std::pair<std::string, std::string>> renames;
};

enum class ReplaceResult {
    replaced,   // the new pair is the list
    unchanged,  // it failed, and the old list is as it was
    pending,    // it failed and could not be undone: the next start finishes it
};

[[nodiscard]] ReplaceResult replace_list_pair(const std::string& data_path, const ListReplace& replace);

// Completes a replace that the note says was cut short. true when there was one and it
// is now complete (or there was none); `done` then says whether there was one.
bool finish_list_replace(const std::string& data_path, bool& done);

}  // namespace tw
