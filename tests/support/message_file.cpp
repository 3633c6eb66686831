/*
 * Builds the file in 512-byte blocks numbered from 1: directory blocks of 63 eight-byte entries,
 * then the texts in the order given. Message numbers start at 1, and a text's length must fit in
 * one byte.
 */
#include "support/message_file.h"

#include <algorithm>

namespace tw::testing {

std::string one_line_message_file(const std::vector<std::pair<int, std::string>>& messages) {
    int max_number = 1;
    for (const auto& m : messages) max_number = std::max(max_number, m.first);
    // 63 still needs one block, 64 needs two.
    const int directory_blocks = (max_number - 1) / 63 + 1;
    std::string file(512 * (directory_blocks + messages.size()), '\0');
    auto put16 = [&](size_t at, int v) {
        file[at] = static_cast<char>(v & 0xFF);
        file[at + 1] = static_cast<char>(v >> 8);
    };
    // Links each directory block to the next by block number.
    for (int d = 0; d + 1 < directory_blocks; ++d) put16(512 * d + 510, d + 2);
    int block = directory_blocks + 1;
    for (const auto& [n, line] : messages) {
        // Message 64 gives d = 1, k = 1: the entry at byte 512.
        const int d = (n - 1) / 63, k = n - 63 * d;
        const size_t entry = 512 * d + 8 * (k - 1);
        put16(entry, block);
        const char box[6] = {1, 10, 12, 10, 70, 3};  // lines, top, bottom, left, right, style
        for (int i = 0; i < 6; ++i) file[entry + 2 + i] = box[i];
        size_t at = 512 * (block - 1) + 2;
        file[at++] = '|';
        file[at++] = static_cast<char>(line.size());
        file.replace(at, line.size(), line);
        file[at + line.size()] = '~';
        ++block;
    }
    // One past the last text block: 5 for three messages and one directory block.
    put16(506, block);
    return file;
}

}  // namespace tw::testing
