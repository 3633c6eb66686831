#pragma once
// Golden files: a byte stream compared with a file kept beside the tests, line by line so
// that a failure names the first line that differs. With TW_UPDATE_GOLDEN=1 in the
// environment the file is written instead (after a deliberate change, then read by eye).
#include <string>
#include <vector>

namespace tw::testing {

// The lines of a byte stream, split at LF (without it).
std::vector<std::string> split_lines(const std::string& bytes);

// The golden file `name` in the folder "golden" beside the source file `source_file`
// (pass __FILE__).
std::string golden_path(const std::string& source_file, const std::string& name);
// Compares `bytes` with the file at `path` (or writes it when asked).
void expect_golden(const std::string& path, const std::string& bytes);

}  // namespace tw::testing
