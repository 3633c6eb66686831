#pragma once
// A security removed with its price file, recorded first (the work note SECURITY.JOB,
// work_note.h) so that a removal cut short is finished at the next start: a stop between
// the two steps would otherwise leave a price file without its record (which the next
// record of that ticker would take over) or a record without its file.
// Order: note; the record leaves the security list; the price file is deleted; the note
// goes. Every step can be made again without harm.
#include <string>

#include "storage/work_note.h"

namespace tw {

constexpr const char* SECURITY_REMOVAL_NOTE = "SECURITY.JOB";

// removed: the record and the price file are gone; unchanged: the record could not be
// deleted, nothing changed; files_stay: the record is gone, the file could not be deleted
// (the next start tries again).
using SecurityRemoval = NotedRemoval;

// With the security list of `data_path` open.
[[nodiscard]] SecurityRemoval remove_security(const std::string& data_path, const std::string& ticker);

// Before `ticker` is typed again in the same run (the security list of `data_path`
// open): a removal of that ticker still written down (its file could not be deleted) is
// finished first, as the next start would, so that the next start does not take a new
// record and its file for the removed ones. false when it still cannot be finished.
[[nodiscard]] bool settle_security_removal(const std::string& data_path, const std::string& ticker);

// Finishes a removal that the note says was cut short (opening and closing the security
// list itself). true when there was none or it is finished; `done` says whether there was one.
bool finish_security_removal(const std::string& data_path, bool& done);

}  // namespace tw
