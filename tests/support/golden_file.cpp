/*
 * Compares in stages so that the earliest failure says the most: shared lines first, then the
 * number of lines, then the raw bytes. In update mode it only writes the file and checks nothing.
 */
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tw::testing {

std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string golden_path(const std::string& source_file, const std::string& name) {
    return source_file.substr(0, source_file.find_last_of('/')) + "/golden/" + name;
}

void expect_golden(const std::string& path, const std::string& bytes) {
    if (std::getenv("TW_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // A failed ASSERT returns from this function only; the calling test carries on.
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream content;
    content << in.rdbuf();
    const std::vector<std::string> want = split_lines(content.str());
    const std::vector<std::string> got = split_lines(bytes);
    for (size_t i = 0; i < want.size() && i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << path << " line " << i + 1;
    ASSERT_EQ(got.size(), want.size()) << path;
    // Splitting hides a missing final LF: "a" and "a\n" both give the one line "a". Only this
    // comparison tells them apart.
    EXPECT_EQ(bytes, content.str()) << path;
}

}  // namespace tw::testing
