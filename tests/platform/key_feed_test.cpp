// The key feed of the back ends: keys that arrive together reach the program one at a
// time as it asks, a key typed ahead is seen by a long run, and dropping typed keys
// leaves a key script whole.
#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace tw {
namespace {

BiosKey letter(char c) { return key_of_char(static_cast<uint8_t>(c)); }

// What the program sees: the keys queued when it looks (key_waiting), then the
// key each wait gives, until the feed is empty.
std::string taken(KeyFeed& feed) {
    std::string out;
    for (;;) {
        feed.push_ahead();
        out += '[';
        while (keyboard_queued() > 0) {
            // A menu that opens empties the type-ahead: only what is queued is lost.
            out += static_cast<char>(bios_read_key().character);
        }
        out += ']';
        if (!feed.push_next()) return out;
        out += static_cast<char>(bios_read_key().character);
    }
}

TEST(KeyFeed, ABurstIsGivenOneKeyAtATimeAfterItsFirst) {
    keyboard_clear();
    struct Case {
        std::vector<std::string> bursts;
        bool continues;
        std::string seen;
    } cases[] = {
        // one key: typed ahead, so a long run's look for Esc sees it
        {{"R"}, false, "[R]"},
        // a burst: the first ahead, the rest as the program waits
        {{"RES"}, false, "[R]E[]S[]"},
        // a second burst while the first is held joins the wait
        {{"RE", "SX"}, false, "[R]E[]S[]X[]"},
        // a paste that goes on over reads: nothing of it is typed ahead
        {{"AB"}, true, "[]A[]B[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        KeyFeed feed;
        for (const std::string& b : c.bursts) {
            std::vector<BiosKey> keys;
            for (char ch : b) keys.push_back(letter(ch));
            ASSERT_TRUE(feed.add_burst(keys, c.continues));
        }
        EXPECT_EQ(taken(feed), c.seen);
        EXPECT_TRUE(feed.used_up());
    }
}

TEST(KeyFeed, DroppingTypedKeysKeepsTheScript) {
    keyboard_clear();
    std::vector<ScriptKey> script;
    ASSERT_EQ(parse_key_script("ab", script), 0);
    KeyFeed feed;
    feed.start(script);
    ASSERT_TRUE(feed.add_burst({letter('x'), letter('y')}));
    EXPECT_EQ(feed.held(), 4u);
    feed.drop_typed();
    EXPECT_EQ(taken(feed), "[]a[]b[]");

    // Typed keys alone: all go, and later ones are taken again.
    ASSERT_TRUE(feed.add_burst({letter('x'), letter('y')}));
    feed.drop_typed();
    EXPECT_TRUE(feed.used_up());
    ASSERT_TRUE(feed.add_burst({letter('z')}));
    EXPECT_EQ(taken(feed), "[z]");
}

TEST(KeyFeed, AHugePasteIsKeptUpToTheLimit) {
    keyboard_clear();
    KeyFeed feed;
    std::vector<BiosKey> keys(KeyFeed::MAX_HELD, letter('k'));
    ASSERT_TRUE(feed.add_burst(keys));
    EXPECT_FALSE(feed.add_burst({letter('m')}));
    EXPECT_EQ(feed.held(), KeyFeed::MAX_HELD);
}

TEST(KeyDecoder, ReportsTheBracketedPasteMarks) {
    KeyDecoderOptions options;
    const struct {
        const char* bytes;
        PasteMark mark;
    } rows[] = {{"\x1b[200~", PasteMark::start}, {"\x1b[201~", PasteMark::end}, {"\x1b[202~", PasteMark::none}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.bytes + 1);
        const DecodedKey d = decode_terminal_key(r.bytes, false, options);
        EXPECT_EQ(d.status, DecodeStatus::ignored);
        EXPECT_EQ(d.consumed, 6u);
        EXPECT_EQ(d.paste, r.mark);
    }
}

}  // namespace
}  // namespace tw
