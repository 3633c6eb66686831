#pragma once
// Message files built in memory for tests that only need a few one-line messages.
#include <string>
#include <utility>
#include <vector>

namespace tw::testing {

// The bytes of a message file holding the given (number, text) messages: as many
// directory blocks as the highest number needs, then one text block a message, each a
// single-line message in a box at rows 10 to 12, columns 10 to 70.
std::string one_line_message_file(const std::vector<std::pair<int, std::string>>& messages);

}  // namespace tw::testing
