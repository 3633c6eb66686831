#pragma once
// A keyed file of two text fields (40 and 88 bytes) in 128-byte records, driven one
// command at a time: what the keyed-file tests store, fetch and walk.
#include <cstdio>
#include <string>

#include "storage/keyed_file.h"

namespace tw::testing {

constexpr int PAIR_OFFSETS[4] = {0, 0, 40, 128};

struct Pair {
    char value[41] = {};
    char other[89] = {};
    char* fields[3] = {nullptr, value, other};
    char key[256] = {};

    int run(char c, const std::string& k = "", const std::string& v = "") {
        std::snprintf(key, sizeof key, "%s", k.c_str());
        std::snprintf(value, sizeof value, "%s", v.c_str());
        return keyed_file_command(c, key, sizeof key, 2, fields, PAIR_OFFSETS, keyed_field_map, 128);
    }
};

}  // namespace tw::testing
