#pragma once
// Whether the home folder (drive C) and the files in it that the programs rewrite can be
// used. Checked once at start-up, before the screen is taken, so that a home that cannot
// be written is reported in plain words instead of the program running on with settings
// that are ignored and reports that go nowhere.
#include <string>
#include <vector>

namespace tw {

// A file of the home that must be readable and writable when it exists.
struct HomeFile {
    std::string dos_name;  // "SYSPARMS.IDX"
    std::string what;      // "the parameters file", for the message
};

// Checks the home folder (it must be readable, writable and searchable) and each file
// of `files` present in it (found as the DOS services find it, case-insensitively; it
// must be a regular file that opens for reading and writing). Drive C must be mapped.
// True when all is usable; otherwise false with a message naming the path and the
// reason in *problem ("the home folder '/h' cannot be written: Permission denied").
[[nodiscard]] bool check_home_access(const std::string& home_folder, const std::vector<HomeFile>& files,
                                     std::string* problem);

}  // namespace tw
