#pragma once
// The change of a security's ticker: the list takes the record under the new ticker, the
// price file the new ticker's name and the new ticker and name in its header, and the old
// key goes. The steps are written down first (the work note SYMBOL.JOB, work_note.h), so
// that a change cut short by a killed process is finished at the next start; a change
// whose step fails is undone at once.
//
// Order: note; store the new record; rename the price file; rewrite its header; delete
// the old key; remove the note. Every step can be made again without harm.
#include <string>

#include "storage/records.h"

namespace tw {

constexpr const char* SYMBOL_CHANGE_NOTE = "SYMBOL.JOB";

enum class SymbolChange {
    done,       // the list, the file and its header carry the new ticker
    unchanged,  // it failed and everything is as it was
    pending,    // it failed and could not be undone: the next start finishes it
};

// With the security list of `data_path` open. `changed` is the record as it is to be
// stored (the new ticker and name in it); `old_ticker` the listed ticker it replaces.
// unchanged too when the new ticker's price file exists already (another file).
[[nodiscard]] SymbolChange change_security_symbol(const std::string& data_path, const SecurityRecord& changed,
                                                  const std::string& old_ticker);

// Finishes a symbol change that the note says was cut short (opening and closing the
// security list itself). true when there was none or it is finished; `done` says
// whether there was one.
bool finish_symbol_change(const std::string& data_path, bool& done);

}  // namespace tw
