#pragma once
// Golden files of the printout tests: a printer byte stream compared with the file kept
// beside the test (line by line first, so a difference names its line), or written
// there when the run is made with TW_UPDATE_GOLDEN=1 after a deliberate change (and
// then read by eye). Header-only, as the tests include it with gtest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tw::testing {

// The golden file `name` in the folder "golden" beside the source file `test_file`
// (pass __FILE__).
inline std::string golden_path(const std::string& test_file, const std::string& name) {
    return test_file.substr(0, test_file.find_last_of('/')) + "/golden/" + name;
}

inline std::vector<std::string> golden_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline void expect_golden_file(const std::string& path, const std::string& bytes) {
    if (std::getenv("TW_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream content;
    content << in.rdbuf();
    const std::vector<std::string> want = golden_lines(content.str());
    const std::vector<std::string> got = golden_lines(bytes);
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << path << " line " << i + 1;
    ASSERT_EQ(got.size(), want.size()) << path;
    EXPECT_EQ(bytes, content.str()) << path;
}

}  // namespace tw::testing
