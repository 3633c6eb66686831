#pragma once
// Message files for tests: built in memory with a few one-line messages, and read back
// one message at a time.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "tui/messages.h"

namespace tw::testing {

// The bytes of a message file holding the given (number, text) messages: as many
// directory blocks as the highest number needs, then one text block a message, each a
// single-line message in a box at rows 10 to 12, columns 10 to 70.
std::string one_line_message_file(const std::vector<std::pair<int, std::string>>& messages);

// Reads message n of the message file `dos_name` through a handle of its own, as
// read_message does: 1 found, 0 none. Inline, since the reader belongs to tw_tui.
inline int read_message_from(const std::string& dos_name, int n, Message& m) {
    int handle = dos_open(dos_name, DosAccess::read);
    EXPECT_GE(handle, 0);
    int found = read_message(handle, n, m);
    dos_close(handle);
    return found;
}

}  // namespace tw::testing
