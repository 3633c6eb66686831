#pragma once
// What the next start finds after an operation was stopped or failed: the work it left
// half done finished, every keyed pair of the data path checked and repaired, and then
// sound (no record shared, lost, or both free and used); and the keys a pair then holds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "storage/interrupted_work.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/price_file.h"
#include "storage/security_list.h"

namespace tw::testing {

inline std::vector<ListCheckResult> restart_and_check(const std::string& data_path) {
    close_keyed_list();
    reset_price_cache();
    bool complete = false;
    finish_interrupted_work(data_path, &complete);
    EXPECT_TRUE(complete) << "a change the start could not finish";
    const std::vector<ListCheckResult> results = check_and_repair_lists(data_path);
    for (const ListCheckResult& r : results) EXPECT_NE(r.state, ListCheck::failed) << r.report;
    for (const ListCheckResult& r : check_and_repair_lists(data_path))
        EXPECT_TRUE(r.state == ListCheck::sound || r.state == ListCheck::absent)
            << "after the repair: " << r.report;
    return results;
}

// The keys of a keyed pair with the first `width` bytes of their records (a missing pair
// gives none). The pair is left closed.
inline std::map<std::string, std::string> pair_keys(const std::string& base, int record_length, int width) {
    std::map<std::string, std::string> keys;
    if (!dos_file_exists(base + ".IDX") || !dos_file_exists(base + ".DAT")) return keys;
    std::string field(static_cast<size_t>(width) + 1, '\0');
    char* fields[2] = {nullptr, field.data()};
    const int offsets[3] = {0, 0, width};
    char key[128] = {};
    std::snprintf(key, sizeof key, "%s", base.c_str());
    if (keyed_file_command('O', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, record_length) < 0)
        return keys;
    for (int r = keyed_file_command('F', key, sizeof key, 1, fields, offsets, keyed_field_map, record_length);
         r > 0; r = keyed_file_command('N', key, sizeof key, 1, fields, offsets, keyed_field_map, record_length))
        keys[key] = std::string(field.data(), static_cast<size_t>(width));
    close_keyed_list();
    return keys;
}

}  // namespace tw::testing
