// Key scripts: names, literal characters, typed-ahead marks, errors, and the rest of a
// script as text.
#include <gtest/gtest.h>

#include "platform/key_decoder.h"
#include "platform/key_script.h"

namespace tw {
namespace {

using namespace bios_keys;

TEST(KeyScript, ParsesNamesAndCharacters) {
    std::vector<ScriptKey> keys;
    // The newline before <Bksp> yields no key, and the "<" in "a<b<lt>" stands for itself because
    // another "<" comes before any ">". Names match in any case, as <esc> shows.
    ASSERT_EQ(parse_key_script("R<Enter><esc><F1><Up><C-PgUp><C-Bksp><C-Enter><C-K><C-C>a<b<lt>é\n<Bksp>", keys),
              0);
    const BiosKey expected[] = {
        {'R', 0x13}, ENTER,     ESC,         F1,          UP,          CTRL_PGUP,   CTRL_BACKSPACE, CTRL_ENTER,
        {11, 0x25},  {3, 0x2E}, {'a', 0x1E}, {'<', 0x33}, {'b', 0x30}, {'<', 0x33}, {0x82, 0},      BACKSPACE,
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i]) << "key " << i;
        EXPECT_FALSE(keys[i].ahead);
    }
}

TEST(KeyScript, AheadMarksOnlyTheNextKey) {
    std::vector<ScriptKey> keys;
    // The mark is no key of its own: two marks and four keys give four entries, with the flag on
    // Esc and z.
    ASSERT_EQ(parse_key_script("x<ahead><Esc>y<AHEAD>z", keys), 0);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_FALSE(keys[0].ahead);
    EXPECT_TRUE(keys[1].ahead);
    EXPECT_EQ(keys[1].key, ESC);
    EXPECT_FALSE(keys[2].ahead);
    EXPECT_TRUE(keys[3].ahead);
}

TEST(KeyScript, RefusesUnknownNames) {
    std::vector<ScriptKey> keys;
    std::string error;
    EXPECT_EQ(parse_key_script("ab<Entr>", keys, &error), -1);
    EXPECT_NE(error.find("<Entr>"), std::string::npos);
    // Positions count from 1 and point at the opening "<", here after "ab".
    EXPECT_NE(error.find("position 3"), std::string::npos);
    EXPECT_EQ(parse_key_script("<F13>", keys, &error), -1);
    EXPECT_EQ(parse_key_script("\xe4\xb8\x80", keys, &error), -1);  // no code page 437 byte
}

TEST(KeyScript, RestOfTheScriptParsesBackToTheSameKeys) {
    const std::string script = "ab<ahead><Esc><lt><C-Home>x<";
    std::vector<ScriptKey> keys;
    ASSERT_EQ(parse_key_script(script, keys), 0);
    // Runs one past the last key, where the text must parse to no keys at all.
    for (size_t from = 0; from <= keys.size(); ++from) {
        std::vector<ScriptKey> again;
        ASSERT_EQ(parse_key_script(key_script_text(keys, from), again), 0);
        ASSERT_EQ(again.size(), keys.size() - from);
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].key, keys[from + i].key);
            EXPECT_EQ(again[i].ahead, keys[from + i].ahead);
        }
    }
    // The mark travels with its key, and the bare "<" that ended the script comes back as <lt>, so
    // the text differs from the source while the keys agree.
    EXPECT_EQ(key_script_text(keys, 2), "<ahead><Esc><lt><C-Home>x<lt>");
}

}  // namespace
}  // namespace tw
