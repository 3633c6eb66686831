// Random Store, Get, Delete and navigation commands against an ordered map, with the
// tree's integrity walked after every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "platform/clock.h"
#include "storage/keyed_file.h"
#include "support/keyed_pair.h"
#include "support/temp_home.h"

namespace tw {
namespace {

using testing::Pair;

std::string random_key(std::mt19937& rng) {
    // A narrow alphabet makes shared prefixes and prefix keys ("ab" < "abc") common.
    static const char alphabet[] = "ABCabc019-";
    int len = 1 + static_cast<int>(rng() % 30);
    std::string k;
    for (int i = 0; i < len; ++i) k += alphabet[rng() % (sizeof alphabet - 1)];
    return k;
}

// TW_MODEL_SEED and TW_MODEL_STEPS change the run for longer searches by hand.
unsigned env_number(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST(KeyedFileModel, RandomCommandsAgreeWithOrderedMap) {
    testing::TempHome home;
    clock_set_today({2026, 12, 22});
    Pair p;
    ASSERT_GE(p.run('O', "C:\\MODEL"), 0);
    std::map<std::string, std::string> model;
    std::mt19937 rng(env_number("TW_MODEL_SEED", 20261222));
    std::vector<std::string> known;
    auto pick_key = [&]() -> std::string {
        if (!known.empty() && rng() % 3 != 0) return known[rng() % known.size()];
        return random_key(rng);
    };
    // Where the cursor stands in the model: on a key, or none after a change. After a Get
    // that missed, `missed` holds its key: the cursor is where that key would go.
    bool cursor_valid = false, miss_valid = false;
    std::string cursor_key, missed;
    int max_height = 0, steps_with_shrink = 0;
    int previous_height = 0;
    const int steps = static_cast<int>(env_number("TW_MODEL_STEPS", 6000));
    for (int step = 0; step < steps; ++step) {
        // Grow for a while, then shrink to empty, then grow again.
        int phase = step * 3 / steps;
        int r = static_cast<int>(rng() % 100);
        std::string k = pick_key();
        SCOPED_TRACE("step " + std::to_string(step) + " key " + k);
        bool was_miss = miss_valid;
        miss_valid = false;
        if ((phase != 1 && r < 45) || (phase == 1 && r < 10)) {
            std::string v = "v" + std::to_string(step);
            int res = p.run('S', k, v);
            bool existed = model.count(k) != 0;
            ASSERT_EQ(res, existed ? 1 : 0);
            if (!existed) known.push_back(k);
            model[k] = v;
            // A rewrite puts the cursor on its key; a new key leaves it undefined.
            cursor_valid = existed;
            cursor_key = k;
        } else if ((phase != 1 && r < 65) || (phase == 1 && r < 70)) {
            if (phase == 1 && !model.empty() && rng() % 2)
                k = std::next(model.begin(), rng() % model.size())->first;
            int res = p.run('D', k);
            ASSERT_EQ(res, model.erase(k) ? 1 : 0);
            cursor_valid = false;
        } else if (r < 80) {
            int res = p.run('G', k);
            auto it = model.find(k);
            ASSERT_EQ(res, it != model.end() ? 1 : 0);
            if (it != model.end()) {
                EXPECT_EQ(p.value, it->second);
                cursor_valid = true;
                cursor_key = k;
            } else {
                cursor_valid = false;
                miss_valid = true;
                missed = k;
            }
        } else if (was_miss && !model.empty()) {
            // The cursor stands at the first key after the missed one (s1), or past the end
            // of its leaf. Previous gives the key before; Next advances from s1 and so gives
            // the key after it (s2), or s1 itself when the miss lay past the leaf's last key.
            bool next = rng() % 2;
            int res = p.run(next ? 'N' : 'P');
            auto s1 = model.lower_bound(missed);
            cursor_valid = false;
            if (next) {
                auto s2 = s1 == model.end() ? s1 : std::next(s1);
                if (res == 0) {
                    ASSERT_TRUE(s1 == model.end() || s2 == model.end());
                } else {
                    ASSERT_NE(s1, model.end());
                    ASSERT_TRUE(p.key == s1->first || (s2 != model.end() && p.key == s2->first)) << p.key;
                    EXPECT_EQ(p.value, model[p.key]);
                    cursor_valid = true;
                    cursor_key = p.key;
                }
            } else if (s1 == model.begin()) {
                ASSERT_EQ(res, 0);
            } else {
                ASSERT_GE(res, 1);
                ASSERT_EQ(p.key, std::prev(s1)->first);
                EXPECT_EQ(p.value, std::prev(s1)->second);
                cursor_valid = true;
                cursor_key = p.key;
            }
        } else if (r < 85 || !cursor_valid) {
            bool first = rng() % 2;
            int res = p.run(first ? 'F' : 'L');
            if (model.empty()) {
                ASSERT_EQ(res, 0);
                cursor_valid = false;
            } else {
                ASSERT_GE(res, 1);
                auto it = first ? model.begin() : std::prev(model.end());
                ASSERT_EQ(p.key, it->first);
                EXPECT_EQ(p.value, it->second);
                cursor_valid = true;
                cursor_key = it->first;
            }
        } else {
            bool next = rng() % 2;
            int res = p.run(next ? 'N' : 'P');
            auto it = model.find(cursor_key);
            ASSERT_NE(it, model.end());
            if (next) ++it;
            if (!next && it == model.begin()) {
                ASSERT_EQ(res, 0);  // the cursor stays at the start
            } else if (next && it == model.end()) {
                ASSERT_EQ(res, 0);
            } else {
                if (!next) --it;
                ASSERT_GE(res, 1);
                ASSERT_EQ(p.key, it->first);
                EXPECT_EQ(p.value, it->second);
                cursor_key = it->first;
            }
        }
        std::string problem;
        ASSERT_EQ(keyed_file_check(&problem), 0) << problem;
        KeyedFileInfo info = keyed_file_info();
        ASSERT_EQ(info.key_count, static_cast<int>(model.size()));
        if (info.height > max_height) max_height = info.height;
        if (info.height < previous_height) ++steps_with_shrink;
        previous_height = info.height;
    }
    EXPECT_GE(max_height, 3);         // trees of three and more levels formed
    EXPECT_GE(steps_with_shrink, 2);  // merges collapsed the root on the way down
    p.run('C');
    clock_use_host();
}

// The same pair, closed and opened again, walks back every key in order from both ends.
TEST(KeyedFileModel, ReadsBackAfterReopen) {
    testing::TempHome home;
    Pair p;
    ASSERT_GE(p.run('O', "C:\\AGAIN"), 0);
    std::mt19937 rng(7);
    std::map<std::string, std::string> model;
    for (int i = 0; i < 800; ++i) {
        std::string k = random_key(rng), v = "value " + std::to_string(i);
        p.run('S', k, v);
        model[k] = v;
    }
    for (int i = 0; i < 300; ++i) {
        auto it = std::next(model.begin(), rng() % model.size());
        ASSERT_EQ(p.run('D', it->first), 1);
        model.erase(it);
    }
    p.run('C');
    ASSERT_GE(p.run('O', "C:\\again"), 0);  // names are found whatever their case
    std::string problem;
    ASSERT_EQ(keyed_file_check(&problem), 0) << problem;
    auto it = model.begin();
    for (int r = p.run('F'); r != 0; r = p.run('N'), ++it) {
        ASSERT_NE(it, model.end());
        EXPECT_EQ(p.key, it->first);
        EXPECT_EQ(p.value, it->second);
    }
    EXPECT_EQ(it, model.end());
    auto back = model.rbegin();
    for (int r = p.run('L'); r != 0; r = p.run('P'), ++back) {
        ASSERT_NE(back, model.rend());
        EXPECT_EQ(p.key, back->first);
    }
    EXPECT_EQ(back, model.rend());
    p.run('C');
}

}  // namespace
}  // namespace tw
