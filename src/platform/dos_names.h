#pragma once
// Case-insensitive lookup of names in host folders for the DOS services, with one cache
// of each folder's names. A folder is read once; the cache stays right through this
// program's own creates, renames and deletes (the services report them here), and a
// change made by anyone else shows as a new modification time of the folder, which sends
// the next lookup back to the folder. So finding or creating a file costs a few system
// calls however many files its folder already holds.
#include <string>
#include <vector>

namespace tw::dos_names {

// The stored spelling of `name` in host folder `dir`: the name itself when it exists as
// written, else the first entry equal to it ignoring case; empty when there is none.
std::string find(const std::string& dir, const std::string& name);

// The stored spelling of `name` in `dir` from the folder's cached names alone, for a
// caller that already found `name` missing as written: 1 with `stored` set, 0 when the
// folder has no such name, -1 when `dir` cannot be read as a folder.
int lookup(const std::string& dir, const std::string& name, std::string& stored);

// The names in host folder `dir` in capitals (files and folders alike), from its cached
// names: the folder is read only when it is not cached or changed behind our back. 0, or
// -1 when `dir` cannot be read as a folder.
int names_in(const std::string& dir, std::vector<std::string>& names);

// Called before this program changes the folder of `host_path`: a cached folder that
// changed behind our back is dropped, so the change reported afterwards never passes
// another program's change off as known.
void before_change(const std::string& host_path);
// This program made the file of a full host path appear in (or disappear from) its
// folder (folder and name split at the last "/").
void added_path(const std::string& host_path);
void removed_path(const std::string& host_path);
// A rename of this program's: `from_path` went, `to_path` came (one look at the folder
// afterwards when both are in one folder).
void moved_path(const std::string& from_path, const std::string& to_path);
// Several changes of this program's in one host folder, told at once: the names gone,
// then the names made, then the folder's stamp taken once.
void changed_in_folder(const std::string& dir, const std::vector<std::string>& gone,
                       const std::vector<std::string>& made);
// For each name whether the folder holds it in some spelling, from one look at the
// folder's cached names: 0, or -1 when `dir` cannot be read as a folder.
int names_taken(const std::string& dir, const std::vector<std::string>& names, std::vector<bool>& taken);
// Whether two host paths lie in one folder (as written).
bool same_folder(const std::string& a, const std::string& b);

// Names this program made appear or disappear since start-up (creates, renames,
// replacements, deletes, new folders).
unsigned long changes();
// The value changes() had after the latest such change of `host_path` itself or of a
// folder above it (0 when none).
unsigned long changes_at(const std::string& host_path);

// Folder reads since start-up (the tests use it to see that a lookup was answered from
// the cache).
long folder_reads();

}  // namespace tw::dos_names
