/*
 * Exercises looking up numbered messages in a file of 512-byte blocks and showing them in a box.
 * FileBuilder and stream_of produce the raw bytes, and the MessageFile fixture writes them to a
 * temporary home and reads messages back by number. The MessageBox fixture adds a headless
 * platform, where show_message opens the file on 0, shows a positive number and closes the file on
 * -1, so the platform and the file name must be set first. A box that is still waiting for a key
 * is examined through files its exiting child process leaves behind, since nothing in that child's
 * memory reaches the parent.
 */
#include "tui/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "support/message_file.h"
#include "support/temp_home.h"
#include "tui/colours.h"
#include "tui/screen.h"

namespace tw {
namespace {

// Builds message files byte by byte, so each test can put links, entries and record
// boundaries exactly where it wants them.
struct FileBuilder {
    // Blocks are numbered from 1, so block n covers bytes (n - 1) * 512 to n * 512 - 1. Whatever
    // is not written stays zero, which gives an empty directory entry or the end of a chain.
    std::vector<uint8_t> bytes;

    // Grows the file when needed, so blocks may be filled in any order. Growing can move the
    // storage: a pointer returned earlier must not be used after a call for a higher block.
    uint8_t* block(int n) {
        if (bytes.size() < static_cast<size_t>(n) * 512) bytes.resize(static_cast<size_t>(n) * 512, 0);
        return &bytes[static_cast<size_t>(n - 1) * 512];
    }
    // Stores the low byte first, as the links are laid out: 300 becomes 44, 1.
    void word(int n, int offset, int value) {
        block(n)[offset] = static_cast<uint8_t>(value & 0xFF);
        block(n)[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    // Fills the 8-byte entry k, counted from 1, of a directory block. Entry 63 takes bytes 496 to
    // 503, the last slot before the words at the block's end. The line count has one byte and
    // leaves out the header, except that a lone record counts as one line.
    void entry(int directory_block, int k, int first_text, int lines, int top = 5, int bottom = 15, int left = 10,
               int right = 70, int style = 2) {
        uint8_t* e = block(directory_block) + 8 * (k - 1);
        e[0] = static_cast<uint8_t>(first_text & 0xFF);
        e[1] = static_cast<uint8_t>(first_text >> 8);
        e[2] = static_cast<uint8_t>(lines);
        e[3] = static_cast<uint8_t>(top);
        e[4] = static_cast<uint8_t>(bottom);
        e[5] = static_cast<uint8_t>(left);
        e[6] = static_cast<uint8_t>(right);
        e[7] = static_cast<uint8_t>(style);
    }
    // Spreads the stream over the blocks in order (510 bytes each), linking them.
    void chain(const std::vector<int>& blocks, const std::vector<uint8_t>& stream) {
        size_t at = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint8_t* b = block(blocks[i]);
            // A link of 0 marks the last block of the chain.
            int next = i + 1 < blocks.size() ? blocks[i + 1] : 0;
            b[0] = static_cast<uint8_t>(next & 0xFF);
            b[1] = static_cast<uint8_t>(next >> 8);
            // Payload starts after the two link bytes. A stream longer than 510 bytes per listed
            // block is cut off silently, and a shorter one leaves the remaining bytes as they
            // were.
            for (int p = 2; p < 512 && at < stream.size(); ++p) b[p] = stream[at++];
        }
    }
};

// The byte stream of the records (header first) and "~".
std::vector<uint8_t> stream_of(const std::vector<std::string>& records, bool end = true) {
    std::vector<uint8_t> s;
    for (size_t i = 0; i < records.size(); ++i) {
        s.push_back(records.size() == 1 ? '|' : (i + 1 == records.size() ? '\\' : '^'));
        // The length has a single byte, so a record can hold at most 255 characters.
        s.push_back(static_cast<uint8_t>(records[i].size()));
        s.insert(s.end(), records[i].begin(), records[i].end());
    }
    if (end) s.push_back('~');
    return s;
}

std::string numbered(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d", prefix, i);
    return text;
}

// The leading colons are needed because a plain "testing" inside tw finds the project's own
// tw::testing helpers, not GoogleTest.
class MessageFile : public ::testing::Test {
protected:
    void write(const std::vector<uint8_t>& bytes) {
        home.write_file("KLV.MSG", std::string(bytes.begin(), bytes.end()));
    }
    // Reads message n through a fresh handle.
    int read(int n, Message& m) { return testing::read_message_from("KLV.MSG", n, m); }
    testing::TempHome home;
};

TEST_F(MessageFile, LooksUpEntriesAcrossChainedDirectoryBlocks) {
    // Directory blocks 1, 7 and 4 (chained out of order); a text block per message.
    FileBuilder f;
    // The word at offset 510 links directory blocks. With 63 entries to a block, message 64 is
    // entry 1 of the second block in the chain, and message 130 is entry 130 - 126 = 4 of the
    // third.
    f.word(1, 510, 7);
    f.word(7, 510, 4);
    // Nine blocks are written, so a lookup that took its link from offset 506 would land outside
    // the file and message 64 would not be found.
    f.word(1, 506, 12);
    struct Case {
        int n, directory, k, text;
    };
    const Case cases[] = {{1, 1, 1, 2},    {63, 1, 63, 3}, {64, 7, 1, 5},
                          {126, 7, 63, 6}, {127, 4, 1, 8}, {130, 4, 4, 9}};
    for (const Case& c : cases) {
        f.entry(c.directory, c.k, c.text, 1);
        f.chain({c.text}, stream_of({"Header          Title", numbered("text of", c.n)}));
    }
    write(f.bytes);
    for (const Case& c : cases) {
        Message m;
        ASSERT_EQ(read(c.n, m), 1) << "message " << c.n;
        ASSERT_EQ(m.lines.size(), 1u);
        EXPECT_EQ(m.lines[0], numbered("text of", c.n));
        EXPECT_EQ(message_title(m), "Title");
        EXPECT_TRUE(m.complete);
    }
    Message m;
    EXPECT_EQ(read(2, m), 0) << "empty entry";
    // Three directory blocks hold 3 * 63 = 189 entries, so 190 is the first number past them.
    EXPECT_EQ(read(190, m), 0) << "beyond the last directory block";
    EXPECT_EQ(read(0, m), 0);
    EXPECT_EQ(read(-5, m), 0);
}

TEST_F(MessageFile, RecordsSplitAtEveryKindOfBlockBoundary) {
    // Header length, first line length, second line length (0: none). The first text
    // block holds stream bytes 0..509.
    struct Case {
        int header, first, second;
        const char* where;
    };
    // A record takes its length plus 2 bytes. In the first case 252 + 257 = 509, so the next kind
    // byte is stream byte 509, the last in its block, and its length byte opens the next one. In
    // the second case the sum is 508 and the text starts at 510. In the third the text starts at
    // 456, so 54 characters fit and 46 follow in the next block. In the fourth the records end
    // exactly at 510, leaving "~" to start the second block.
    const Case cases[] = {
        {250, 255, 10, "between a record's kind byte and its length byte"},
        {250, 254, 10, "between the length byte and the text"},
        {250, 200, 100, "inside a line's text"},
        {251, 255, 0, "just before the closing \"~\""},
        {255, 255, 255, "a record filling most of the next block"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> records = {std::string(c.header, 'h'), std::string(c.first, 'a')};
        if (c.second) records.push_back(std::string(c.second, 'b'));
        FileBuilder f;
        f.entry(1, 1, 9, static_cast<int>(records.size()) - 1);
        // The second block has a lower number than the first, so a reader that simply went on to
        // the following block would get the wrong bytes.
        f.chain({9, 3, 6}, stream_of(records));
        write(f.bytes);
        Message m;
        ASSERT_EQ(read(1, m), 1) << c.where;
        EXPECT_TRUE(m.complete) << c.where;
        EXPECT_EQ(m.header, records[0]) << c.where;
        ASSERT_EQ(m.lines.size(), records.size() - 1) << c.where;
        for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(m.lines[i - 1], records[i]) << c.where;
        EXPECT_EQ(message_title(m), std::string(38, 'h')) << "title is 38 characters from 16";
    }
}

TEST_F(MessageFile, OneLineMessageShowsItsHeader) {
    FileBuilder f;
    f.entry(1, 3, 2, 1);
    // The label and its padding fill 16 characters, which puts the title at offset 16. The lone
    // record serves as header and as text line.
    f.chain({2}, stream_of({"Please wait:    Working"}));
    f.entry(1, 4, 3, 1);
    f.chain({3}, stream_of({"Short header"}));
    write(f.bytes);
    Message m;
    ASSERT_EQ(read(3, m), 1);
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_EQ(m.lines[0], "Please wait:    Working");
    EXPECT_EQ(message_title(m), "Working");
    ASSERT_EQ(read(4, m), 1);
    EXPECT_EQ(message_title(m), "") << "a header of 16 characters or fewer has no title";
}

TEST_F(MessageFile, CorruptFilesEndTheLookupWithoutHanging) {
    Message m;
    {  // A text chain that loops back on itself and never reaches "~".
        FileBuilder f;
        f.entry(1, 1, 2, 3);
        std::vector<uint8_t> s = stream_of({"Header", std::string(200, 'x'), std::string(200, 'y')}, false);
        f.chain({2, 3}, s);
        f.word(3, 0, 2);  // back to the first text block
        write(f.bytes);
        ASSERT_EQ(read(1, m), 1);
        EXPECT_FALSE(m.complete);
        EXPECT_EQ(m.lines.size(), 2u) << "the whole lines before the loop are kept";
    }
    {  // A chain of text blocks that are all "^" records of length 94: the loop guard,
        // not the record count, must stop it.
        FileBuilder f;
        f.entry(1, 1, 2, 1);
        for (int b = 2; b <= 3; ++b) {
            uint8_t* blk = f.block(b);
            // The character "^" has the value 94, so whichever byte the reader lands on is valid
            // both as a kind and as a length.
            for (int p = 2; p < 512; ++p) blk[p] = '^';
        }
        f.word(2, 0, 3);
        f.word(3, 0, 2);
        write(f.bytes);
        // The return value is left open; what counts is that the call comes back and the message
        // is not marked complete.
        read(1, m);
        EXPECT_FALSE(m.complete);
    }
    {  // A directory chain and text links pointing past the end of the file.
        FileBuilder f;
        f.word(1, 510, 300);
        f.entry(1, 1, 40, 1);
        f.entry(1, 2, 2, 2);
        f.chain({2}, stream_of({"Header", "one", "two"}));
        // This must follow chain(), which writes 0 into the same link. The text and its "~" take
        // 19 bytes, so the reader is finished before it needs another block.
        f.word(2, 0, 999);  // claims a next block that does not exist
        write(f.bytes);
        EXPECT_EQ(read(64, m), 0) << "directory link outside the file";
        EXPECT_EQ(read(1, m), 0) << "first text block outside the file";
        ASSERT_EQ(read(2, m), 1) << "the stray link is never needed";
        EXPECT_EQ(m.lines.size(), 2u);
    }
    {  // A record whose length runs past the end of its chain, and a bad kind byte.
        FileBuilder f;
        f.entry(1, 1, 2, 2);
        // Header and "kept" fill stream bytes 0..257; the next record claims 255
        // characters but the block ends after 250 of them and has no successor.
        std::vector<uint8_t> s = stream_of({std::string(250, 'h'), "kept"}, false);
        s.push_back('^');
        s.push_back(255);
        s.insert(s.end(), 250, 'z');
        f.chain({2}, s);
        f.entry(1, 2, 3, 2);
        std::vector<uint8_t> t = stream_of({"Header", "first"}, false);
        // "Q" is not one of the kind bytes. The lookup still succeeds with the lines read before
        // it, although the entry announces two.
        t.push_back('Q');
        f.chain({3}, t);
        write(f.bytes);
        ASSERT_EQ(read(1, m), 1);
        EXPECT_EQ(m.lines, std::vector<std::string>{"kept"});
        ASSERT_EQ(read(2, m), 1);
        EXPECT_EQ(m.lines, std::vector<std::string>{"first"});
    }
    {  // A file cut inside block 1, and an empty file.
        FileBuilder f;
        f.entry(1, 1, 2, 1);
        f.chain({2}, stream_of({"Header", "gone"}));
        // The entry itself survives in the first 8 bytes, but block 1 is incomplete and text block
        // 2 is gone, so the lookup has to report 0.
        std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + 300);
        write(cut);
        EXPECT_EQ(read(1, m), 0);
        write({});
        EXPECT_EQ(read(1, m), 0);
    }
}

// show_message on the headless back end. A run whose key script is used up ends the
// process with exit code 3 and writes the screen dump: that is how a box is looked at
// while it waits for a key (in a death test's child process).
class MessageBox : public MessageFile {
protected:
    void SetUp() override {
        // Message 5: box rows 5 to 15 (page height 9), 20 display lines. Message 6: one
        // line. Message 7: a box outside the screen.
        FileBuilder f;
        std::vector<std::string> long_text = {"Help 5          Paging Test"};
        // Rows 6 to 14 lie inside the frame, so the lines fall into pages 1 to 9, 10 to 18 and 19
        // to 20.
        for (int i = 1; i <= 20; ++i) long_text.push_back(numbered("line", i));
        f.entry(1, 5, 2, 20, 5, 15, 10, 70, 2);
        f.chain({2}, stream_of(long_text));
        f.entry(1, 6, 3, 1, 10, 12, 20, 60, 1);
        f.chain({3}, stream_of({"Notice:         Only line"}));
        // The bottom row 30 lies below the last screen row, 24.
        f.entry(1, 7, 4, 1, 20, 30, 10, 70, 1);
        f.chain({4}, stream_of({"Header", "off the screen"}));
        // Message 8: a notice, as the message file names its kind in the header.
        f.entry(1, 8, 5, 1, 10, 12, 20, 60, 1);
        f.chain({5}, stream_of({"Message 202     List Not Opened", "The list could not be opened."}));
        write(f.bytes);
        dump = home.file("dump.txt");
    }
    // Closes the message file while the platform is still up. In the death tests start() runs in
    // the child, so the parent makes both calls with nothing started.
    void TearDown() override {
        show_message(-1);
        platform_stop();
    }
    // The file name has to be set before show_message(0) opens the file. A failed ASSERT leaves
    // this helper but not the calling test, which then goes on.
    void start(const std::string& keys) {
        PlatformOptions options;
        options.backend = "headless";
        options.keys = keys;
        options.screen_dump = dump;
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        reset_colours();
        set_message_file_name("KLV.MSG");
        show_message(0);
        ASSERT_TRUE(message_file_is_open());
    }
    std::vector<std::string> dumped_rows() {
        std::ifstream in(dump);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        // Guarantees that row 24 can be indexed when the dump is short or missing; the searches
        // then fail as ordinary test failures.
        rows.resize(25);
        return rows;
    }
    static std::string trimmed(std::string s) {
        size_t a = s.find_first_not_of(' ');
        // A blank row needs its own exit, since substr would throw when given npos as its start.
        if (a == std::string::npos) return "";
        size_t b = s.find_last_not_of(' ');
        return s.substr(a, b - a + 1);
    }
    std::string dump;
};

TEST_F(MessageBox, PagesForwardToTheLastPage) {
    EXPECT_EXIT(
        {
            start("<PgDn><PgDn>");
            show_message(5);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    auto rows = dumped_rows();
    EXPECT_NE(rows[6].find("line 19"), std::string::npos) << rows[6];
    EXPECT_NE(rows[7].find("line 20"), std::string::npos) << rows[7];
    EXPECT_EQ(trimmed(rows[8]).find("line"), std::string::npos) << "rest of the page is blank";
    EXPECT_NE(rows[5].find("Paging Test"), std::string::npos) << "title on the top edge";
    EXPECT_EQ(trimmed(rows[24]), "Press PgUp key to go to previous page or any other key to exit.");
    EXPECT_NE(rows[15].find(" PgUp: back "), std::string::npos)
        << "the bottom edge names the key back" << rows[15];
    EXPECT_EQ(rows[15].find("more"), std::string::npos);
}

TEST_F(MessageBox, PageKeysAtTheEndsChangeNothing) {
    EXPECT_EXIT(
        {
            start("<PgUp><PgDn><PgUp><PgUp>");
            show_message(5);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    auto rows = dumped_rows();
    EXPECT_NE(rows[6].find("line 01"), std::string::npos) << rows[6];
    EXPECT_NE(rows[14].find("line 09"), std::string::npos) << rows[14];
    EXPECT_EQ(trimmed(rows[24]), "Press PgDn key to go to next page or any other key to exit.");
    EXPECT_NE(rows[15].find(" PgDn: more "), std::string::npos) << "the bottom edge says more follows" << rows[15];
}

TEST_F(MessageBox, MiddlePagePromptNamesBothKeys) {
    EXPECT_EXIT(
        {
            start("<PgDn>");
            show_message(5);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    auto rows = dumped_rows();
    EXPECT_NE(rows[6].find("line 10"), std::string::npos) << rows[6];
    EXPECT_EQ(trimmed(rows[24]), "Press PgDn key to go to next page or PgUp to go to previous page.");
}

TEST_F(MessageBox, OneLineMessageWaitsForAnyKey) {
    EXPECT_EXIT(
        {
            start("");
            show_message(6);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    auto rows = dumped_rows();
    EXPECT_NE(rows[11].find("Notice:         Only line"), std::string::npos) << rows[11];
    EXPECT_NE(rows[10].find("Only line"), std::string::npos) << "the line is also the title";
    EXPECT_EQ(trimmed(rows[24]), "Press any key to exit help message.");
}

// Box and line count match message 6, so the different prompt has to come from the stored text.
TEST_F(MessageBox, ANoticeSaysGoOnNotExitHelp) {
    EXPECT_EXIT(
        {
            start("");
            show_message(8);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    auto rows = dumped_rows();
    EXPECT_NE(rows[11].find("The list could not be opened."), std::string::npos) << rows[11];
    EXPECT_EQ(trimmed(rows[24]), "Press any key to go on.");
}

TEST_F(MessageBox, ClosingRestoresTheScreenExactly) {
    // The script holds just enough keys for two boxes: PgDn and "x" for message 5, F1 for message
    // 6. A further wait for a key would end the whole test process.
    start("<PgDn>x<F1>");
    set_cursor(3, 0);
    put_text("text under the box", 14, 1);
    // The prompt is drawn on row 24, outside the box, so that row must be saved and restored as
    // well.
    set_cursor(24, 0);
    put_text("prompt line before", 15, 4);
    // Parks the cursor away from where put_text left it, so its return to this place can be told
    // apart from chance.
    set_cursor(2, 7);
    std::vector<uint16_t> before(2000), after(2000);
    read_screen_cells(2000, 0, before.data());
    show_message(5);  // PgDn, then "x" closes
    read_screen_cells(2000, 0, after.data());
    EXPECT_EQ(before, after);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 7);
    show_message(6);  // an extended key closes a one-page box too
    read_screen_cells(2000, 0, after.data());
    EXPECT_EQ(before, after);
}

// Written by the death test's child as it exits: every cell of the screen, so the
// parent can look at the attributes of a box that was waiting for a key.
std::string snapshot_path;
// An exit handler takes no arguments, hence the path in a variable outside it. The cells go out as
// raw 16-bit words, 2000 * 2 = 4000 bytes, and are read back by the same program.
void snapshot_cells() {
    std::vector<uint16_t> cells(2000);
    read_screen_cells(2000, 0, cells.data());
    std::ofstream out(snapshot_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(cells.data()), 4000);
}

TEST_F(MessageBox, TitleStaysReadableInEveryColourSet) {
    // Set before the child starts, so both processes hold the same path.
    snapshot_path = home.file("cells.bin");
    for (int set = 0; set < 2; ++set) {
        // Black and white is chosen after start(), because start() resets the colours and would
        // undo it.
        EXPECT_EXIT(
            {
                start("");
                if (set == 1) reset_black_white();
                std::atexit(snapshot_cells);
                show_message(5);
            },
            ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
        std::ifstream in(snapshot_path, std::ios::binary);
        std::vector<uint16_t> cells(2000);
        in.read(reinterpret_cast<char*>(cells.data()), 4000);
        ASSERT_TRUE(in) << "snapshot written";
        const ColourScheme scheme = set == 0 ? colour_set() : black_white_set();
        // Title " Paging Test" (11 characters) centred on row 5 of the box 10..70.
        const int first = 10 + 60 / 2 - 11 / 2;
        std::string title;
        for (int c = first; c < first + 11; ++c) {
            uint16_t cell = cells[5 * 80 + c];
            title.push_back(static_cast<char>(cell & 0xFF));
            // The attribute is the high byte of a cell: four bits of foreground, three of
            // background, then the blink bit, which is masked off.
            int fg = (cell >> 8) & 0x0F, bg = (cell >> 12) & 0x07;
            // The intensity bit is dropped before comparing, so a bright shade on its own dark
            // one, such as 9 on 1, counts as unreadable.
            EXPECT_NE(fg & 7, bg) << "set " << set << " column " << c;
            EXPECT_EQ(bg, scheme.message_border.bg & 7) << "title sits on the frame colour";
        }
        EXPECT_EQ(title, "Paging Test");
        uint16_t corner = cells[5 * 80 + 10];
        EXPECT_EQ(corner & 0xFF, 0xC9) << "double-line frame";
        EXPECT_EQ(corner >> 8, cell_attribute(scheme.message_border.fg, scheme.message_border.bg));
        uint16_t text = cells[6 * 80 + 12];
        EXPECT_EQ(text & 0xFF, 'l');
        EXPECT_EQ(text >> 8, cell_attribute(scheme.message_text.fg, scheme.message_text.bg));
        EXPECT_EQ(cells[6 * 80 + 11] & 0xFF, ' ') << "one blank column inside the frame";
    }
}

TEST_F(MessageBox, MissingFileOrMessageOrBadBoxShowsNothing) {
    // With no keys scripted, a box that did open would wait and end the process, so reaching the
    // last check already shows that none did.
    start("");
    std::vector<uint16_t> before(2000), after(2000);
    read_screen_cells(2000, 0, before.data());
    show_message(40);  // no such entry
    show_message(7);   // box off the screen
    show_message(-1);
    EXPECT_FALSE(message_file_is_open());
    show_message(5);  // file closed
    set_message_file_name("NOFILE.MSG");
    show_message(0);
    EXPECT_FALSE(message_file_is_open());
    show_message(5);
    read_screen_cells(2000, 0, after.data());
    EXPECT_EQ(before, after) << "no key was read and nothing drawn";
}

int recorded_exit = -1;
void record_exit(int code) { recorded_exit = code; }

TEST_F(MessageBox, TooManyOpenFilesIsTheFatalStop) {
    start("");
    // The file start() opened has to be closed first, so that the later show_message(0) must ask
    // for a handle when none is left.
    show_message(-1);
    std::vector<int> handles;
    for (int i = 0; i < 64; ++i) {
        int h = dos_create("FILL" + std::to_string(i) + ".TMP");
        if (h < 0) break;
        handles.push_back(h);
    }
    // Makes sure the loop stopped at the handle limit, not for another reason or by running
    // through all 64 names.
    ASSERT_EQ(dos_last_error(), DOS_TOO_MANY_OPEN_FILES);
    // The handler notes the exit code and returns, so the test can carry on after the fatal stop.
    set_fatal_stop_handler(record_exit);
    recorded_exit = -1;
    show_message(0);
    // The handler is removed and the handles are given back before the checks, so a failed check
    // cannot leave later tests without them.
    set_fatal_stop_handler(nullptr);
    for (int h : handles) dos_close(h);
    EXPECT_EQ(recorded_exit, 1);
    EXPECT_FALSE(message_file_is_open());
    std::vector<uint16_t> row(80);
    read_screen_cells(80, 24 * 80, row.data());
    std::string text;
    for (uint16_t cell : row) text.push_back(static_cast<char>(cell & 0xFF));
    // The text has 20 characters, so centring it on 80 columns starts it at (80 - 20) / 2 = 30.
    EXPECT_EQ(text.substr(30, 20), "Too many open files.");
    // Column 0 lies outside the text, so this shows that the prompt colours reach the row's left
    // edge too.
    EXPECT_EQ(row[0] >> 8, cell_attribute(colour_scheme.message_prompt.fg, colour_scheme.message_prompt.bg));
}

}  // namespace
}  // namespace tw
