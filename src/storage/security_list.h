#pragma once
// Opening the security list and the account list, and the walk over the security list in
// key order: what the reports, the maintenance screens and the communications program
// share. One keyed pair is open at a time (keyed_file.h); these open it, walk it and
// close it.
#include <string>

#include "storage/price_file.h"
#include "storage/records.h"

namespace tw {

// Whether the security list of the data path exists (its ".IDX" file).
bool security_list_exists(const std::string& data_path);
// Whether the data folder (a DOS path ending in "\") exists and its names can be read.
// The screens that need it say once, in words, when it cannot.
[[nodiscard]] bool data_folder_readable(const std::string& data_path);
// Opens the security list of the data path without creating it (a report must not leave
// an empty list behind). false when either file is missing or cannot be opened. A list
// whose tree cannot be read (keyed_tree_readable) opens, after the damage notice.
[[nodiscard]] bool open_existing_security_list(const std::string& data_path);
// The damage notice: called when open_existing_security_list opens a list whose tree
// cannot be read, so a report or a screen does not pass a short list off as complete.
// The program installs one that tells the user how to repair it; none: nothing is said.
void set_damaged_security_list_notice(void (*notice)());
// Opens the keyed pair of a base name (data path and list name), creating missing files.
// false when the name is too long or the pair cannot be opened.
[[nodiscard]] bool open_keyed_list(const std::string& base);
// Closes the open keyed pair.
void close_keyed_list();

// The walk over the open security list: 'F' for the first record, then 'N' (or 'L' and
// 'P'). true with the record, false at the end.
bool walk_security_list(char command, SecurityRecord& record);
// Reads the record of a ticker from the open list; false when it is not there (the
// record is then empty).
bool find_security(const char* ticker, SecurityRecord& record);

// A keyed-file command (records.h) on the record of the key text `key`, cut to the
// keyed file's key length. The command's result.
int security_list_command_on(char command, const std::string& key, SecurityRecord& record);

// The header texts that mirror a security's record (ticker, name, type, market, group,
// options, status, first-date text), for update_price_header and new price files.
PriceHeader price_header_of(const SecurityRecord& record);

}  // namespace tw
