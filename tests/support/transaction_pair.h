#pragma once
// Transaction records driven through the keyed-file manager as one 64-byte field, for the
// storage tests that build and damage transaction files below the portfolio code.
#include <cstdio>
#include <string>

#include "storage/keyed_file.h"

namespace tw::testing {

// A transaction record: trade date (bytes 0-1), side "B", "O", the ticker from byte 4.
inline std::string transaction_bytes(int day, const std::string& ticker) {
    std::string b(64, '\0');
    b[0] = static_cast<char>(day & 0xFF);
    b[1] = static_cast<char>(day >> 8);
    b[2] = 'B';
    b[3] = 'O';
    std::snprintf(b.data() + 4, 9, "%s", ticker.c_str());
    return b;
}

// A command on the open transaction pair with its record as one 64-byte field.
inline int on_transaction(char c, const std::string& key, const std::string& bytes = std::string(64, '\0')) {
    std::string field = bytes + '\0';
    char* fields[2] = {nullptr, field.data()};
    const int offsets[3] = {0, 0, 64};
    char k[32];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return keyed_file_command(c, k, sizeof k, 1, fields, offsets, keyed_field_map, 64);
}

}  // namespace tw::testing
