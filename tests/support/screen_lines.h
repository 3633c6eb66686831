#pragma once
// Screen dumps and captured panes (UTF-8 text, one line a row) as lines of code points,
// so that columns can be counted.
#include <string>
#include <vector>

namespace tw::testing {

std::vector<std::u32string> screen_lines(const std::string& utf8);

}  // namespace tw::testing
