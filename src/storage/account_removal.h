#pragma once
// An account removed with its transaction files, recorded first (the work note
// ACCOUNT.JOB, work_note.h) so that a removal cut short is finished at the next start.
// Order: note; the account's record leaves the account list; the transaction index, then
// its data file, are deleted; the note goes. The index goes before the data file, so a
// removal stopped between the two never leaves an index whose keys would read records of
// a new account's data file.
#include <string>

#include "storage/work_note.h"

namespace tw {

constexpr const char* ACCOUNT_REMOVAL_NOTE = "ACCOUNT.JOB";

// removed: the record and both files are gone; unchanged: the record could not be
// deleted, nothing changed; files_stay: the record is gone, a file could not be deleted
// (the next start tries again).
using AccountRemoval = NotedRemoval;

// With the account list of `data_path` open.
[[nodiscard]] AccountRemoval remove_account(const std::string& data_path, const std::string& code);

// Finishes a removal that the note says was cut short (opening and closing the account
// list itself). true when there was none or it is finished; `done` says whether there was one.
bool finish_account_removal(const std::string& data_path, bool& done);

}  // namespace tw
