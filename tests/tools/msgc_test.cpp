// msgc, run as the build runs it: the shipped source compiles and holds a text for every
// message number the program shows; malformed sources are refused with their line; the
// file it writes has the block layout the reader expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "support/message_file.h"
#include "support/temp_home.h"
#include "tui/messages.h"

namespace tw {
namespace {

// Every message number the program uses, with where it is shown.
struct UsedNumber {
    // The test walks from this table to the message file, never the other way, so a number the
    // program starts to show is checked only once it has a row here. Numbers left out of the
    // table, such as 19 or 32, are not looked up at all.
    int number;
    // Used only in the failure text, to say which screen would be left without its help.
    const char* where;
};
const UsedNumber USED_NUMBERS[] = {
    {1, "Price Data Maintenance: ticker"},
    {2, "Price Data Maintenance: name"},
    {3, "Price Data Maintenance: date"},
    {4, "Price Data Maintenance: high, low and close"},
    {5, "Price Data Maintenance: volume"},
    {6, "System Parameters: data path"},
    {7, "System Parameters: graphics board type (and its refusal)"},
    {8, "System Parameters: printer type"},
    {9, "System Parameters: communications port (and its refusal)"},
    {10, "System Parameters: modem baud rate (and its refusal)"},
    {11, "System Parameters: phone number"},
    {12, "System Parameters: Hale Systems user ID"},
    {13, "System Parameters: Hale Systems password"},
    {14, "System Parameters: Hale Systems charge code"},
    {15, "System Parameters: Dow Jones password"},
    {16, "Modify Colors: Screen Plots not available on this display"},
    {17, "System Parameters: Modify Colors outside colour text mode"},
    {18, "Profit Manager and Update Portfolio: account prompt"},
    {20, "Master Security List: name"},
    {21, "Market Date box: date field"},
    {22, "no security list (list, reduce, symbol change, status change)"},
    {23, "no account list (Profit Manager)"},
    {24, "Master Security List: ticker"},
    {25, "System Parameters: modify colors"},
    {26, "Master Security List: type"},
    {27, "Master Security List: market"},
    {28, "Master Security List: group"},
    {29, "Master Security List: options"},
    {30, "Master Security List: status"},
    {31, "Master Security List: first data date"},
    {33, "Account List: code"},
    {34, "Account List: description"},
    {35, "Account List: broker"},
    {36, "Account List: principal protect"},
    {37, "Account List: profit protect"},
    {38, "Account List: protect trigger"},
    {39, "Ticker Symbol Change: old ticker"},
    {40, "Ticker Symbol Change: new ticker"},
    {41, "Ticker Symbol Change: new name"},
    {42, "Ticker Symbol Change: confirm"},
    {44, "System Parameters: network code (and its refusal)"},
    {45, "File Maintenance menu: Change Security Status Code"},
    {46, "Change Security Status Code: status"},
    {47, "Change Security Status Code: confirm"},
    {48, "Display Communication Messages: print question"},
    {49, "Display Communication Messages: delete question"},
    {50, "transaction entry: num"},
    {51, "transaction entry: date"},
    {52, "transaction entry: t"},
    {53, "transaction entry: o"},
    {54, "transaction entry: ticker"},
    {55, "transaction entry: qty"},
    {56, "transaction entry: price"},
    {57, "transaction entry: amount"},
    {58, "transaction entry: fees"},
    {59, "transaction entry: total"},
    {60, "transaction entry: link"},
    {61, "Fix Data for Stock Split: ticker"},
    {62, "Fix Data for Stock Split: effective date"},
    {63, "Fix Data for Stock Split: split factor"},
    {65, "Fix Data for Stock Split: confirm"},
    {66, "Reduce Data File Size: all files"},
    {67, "Reduce Data File Size: ticker"},
    {68, "Reduce Data File Size: first date"},
    {69, "Reduce Data File Size: confirm"},
    {71, "bar: File Maintenance"},
    {72, "bar: Reports on Printer"},
    {73, "bar: Profit Manager"},
    {74, "bar: Telephone Update"},
    {75, "bar: Market Date"},
    {76, "bar: Stock Plots"},
    {77, "File Maintenance: System Parameters"},
    {78, "File Maintenance: Master Security List"},
    {79, "File Maintenance: Account List"},
    {80, "File Maintenance: Price Data Maintenance"},
    {81, "File Maintenance: Fix Data for Stock Split"},
    {82, "File Maintenance: Reduce Data File Size"},
    {83, "File Maintenance: Ticker Symbol Change"},
    {84, "File Maintenance: Display Communication Messages"},
    {85, "File Maintenance: Include New Data Files"},
    {86, "Reports on Printer: Expert Analysis"},
    {87, "Reports on Printer: Action List"},
    {88, "Reports on Printer: Master Security List"},
    {89, "Reports on Printer: Stock Charts"},
    {90, "Profit Manager: Enter Transaction"},
    {91, "Profit Manager: Stop Loss Display"},
    {92, "Profit Manager: Current Portfolio"},
    {93, "Profit Manager: Update Portfolio"},
    {94, "Telephone Update: Data Base"},
    {95, "Telephone Update: Portfolio"},
    {96, "Telephone Update: Complete Run"},
    {97, "Telephone Update: Timed Run"},
    {98, "Reports on Printer: Profit Manager"},
    {100, "hand-over: not enough memory for tele.exe"},
    {101, "hand-over: tele.exe missing"},
    {102, "Telephone Update: Other Services"},
    {103, "Reports on Printer: Long Expert List"},
    {105, "hand-over: communication settings incomplete"},
    {106, "System Parameters: modify holidays"},
    {107, "Modify Holidays: the eight named holidays"},
    {108, "Modify Holidays: the two other holidays"},
    {109, "outdated holidays at start-up; price file not created"},
    {110, "Reports on Printer: Review Signals"},
    {111, "Reports on Printer: Check Stop Loss"},
    {112, "Telephone Update: Single Security"},
    {113, "Ticker Symbol Change: new ticker already listed"},
    {114, "Reduce Data File Size: not enough disk space"},
    {115, "Telephone Update: Reload Update"},
    {116, "System Parameters: data path not found"},
    {117, "Modify Colors: Paint Screen"},
    {118, "Modify Colors: Menus"},
    {119, "Modify Colors: Text Screens"},
    {120, "Modify Colors: Help Messages"},
    {121, "Modify Colors: Screen Plots"},
    {122, "Modify Colors: Color Reset"},
    {123, "Modify Colors: choosing an area"},
    {124, "Modify Colors: choosing a colour"},
    {125, "Modify Colors: Black/White Reset"},
    {200, "maintenance screens: a data file could not be read or written"},
    {201, "Ticker Symbol Change: the new ticker already has a price file"},
    {202, "maintenance screens: a list could not be opened"},
    {203, "maintenance screens: a price file header not rewritten after a list change"},
    {210, "list editors: a deleted record's price or transaction file stayed"},
    {220, "transaction entry: all 9000 transaction numbers in use"},
    {221, "transaction entry: a transaction could not be stored"},
    {222, "transaction entry: a transaction or the account's files could not be deleted"},
    {223, "Profit Manager: an account's transaction file could not be opened"},
    {240, "after an operation: its print job failed"},
    {241, "reports and list screens: the security list cannot be read in full"},
    {280, "Stock Plots: no graphics adapter"},
    {281, "Stock Plots: console fonts missing"},
};

// Path of the msgc the build folder holds, so the tests exercise the built program itself and not
// its functions linked in.
const std::string MSGC = std::string(TW_BUILD_DIR) + "/msgc";

// What one run of msgc leaves behind. An exit_code of -1 means the command did not end by a normal
// exit; being non-zero, it counts as a failure in every check made here.
struct ToolRun {
    int exit_code;
    std::string errors;
};

class Msgc : public ::testing::Test {
protected:
    // Runs msgc on a source file (host path) writing the home's KLV.MSG.
    ToolRun compile(const std::string& source_path) {
        std::string errors = home.file("errors.txt");
        // The single quotes keep paths with spaces whole in the shell. The redirection empties
        // errors.txt on each run, so a case in a loop never sees the error text of the case before
        // it.
        std::string command = "'" + MSGC + "' '" + source_path + "' -o '" + home.file("KLV.MSG") + "' 2>'" +
                              errors + "'";
        // Waits for msgc to finish, so the error file and KLV.MSG are complete when they are read
        // afterwards.
        int status = std::system(command.c_str());
        ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, home.read_file("errors.txt")};
        return run;
    }
    // Goes through a fixed file name because the malformed-source test looks for "SOURCE.TXT:" and
    // the line number in the error text. Each call replaces the previous source.
    ToolRun compile_text(const std::string& source) {
        home.write_file("SOURCE.TXT", source);
        return compile(home.file("SOURCE.TXT"));
    }
    std::string output() { return home.read_file("KLV.MSG"); }
    // Reads back through the message reader rather than by offsets, so it checks that writer and
    // reader agree. The tests expect 1 for a message that is there and 0 for a number without one.
    int read(int n, Message& m) { return testing::read_message_from("KLV.MSG", n, m); }
    // GoogleTest builds a new fixture for each test, so no KLV.MSG is carried from one test to the
    // next. Within one test all compile calls share this home.
    testing::TempHome home;
};

TEST_F(Msgc, ShippedSourceHasAFittingTextForEveryUsedNumber) {
    // Checked first so that a missing or non-executable msgc is reported as such, and not as a
    // failed compile of the shipped source.
    ASSERT_EQ(access(MSGC.c_str(), X_OK), 0) << "msgc not built at " << MSGC;
    ToolRun run = compile(std::string(TW_SOURCE_DIR) + "/data/messages.txt");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    for (const UsedNumber& used : USED_NUMBERS) {
        Message m;
        // An assertion that ends the test, since the checks below would otherwise look at the
        // fields of a message that was not read.
        ASSERT_EQ(read(used.number, m), 1) << "no text for message " << used.number << " (" << used.where << ")";
        EXPECT_TRUE(m.complete) << used.number;
        EXPECT_FALSE(message_title(m).empty()) << used.number;
        EXPECT_EQ(static_cast<size_t>(m.line_count), m.lines.size()) << used.number;
        // The box lies on the screen above the prompt row and every line fits it.
        EXPECT_GE(m.top, 0);
        // Rows count from 0, so 23 is the last row a box may use and row 24 stays free for the
        // prompt.
        EXPECT_LE(m.bottom, 23) << used.number << ": the box covers the prompt row";
        // A difference of 2 leaves one row between the top and bottom edges, the least that can
        // show a line of text.
        EXPECT_GE(m.bottom - m.top, 2);
        EXPECT_LE(m.right, 79);
        // Columns between the side edges, less one blank at each side when there are more than
        // two. Edges at 9 and 70 leave 60 columns and a text width of 58; edges at 0 and 3 leave
        // 2, which are both used for text, so the smallest box still holds "ab".
        const int width = m.right - m.left - 1 > 2 ? m.right - m.left - 3 : m.right - m.left - 1;
        for (const std::string& line : m.lines)
            EXPECT_LE(static_cast<int>(line.size()), width) << used.number << ": " << line;
        // A help text says something: at least two lines of it.
        EXPECT_GE(m.lines.size(), 2u) << used.number;
    }
}

TEST_F(Msgc, MalformedSourcesAreRefusedWithTheirLine) {
    struct Case {
        const char* source;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"|text before any message\n", 1, "before the first"},
        {"message 1 box 4 18 9 70 style 2\n|no header\n", 2, "header"},
        {"# c\nmessage 1 box 4 18 9 70 style 2\n>Help 1          A\n|x\n"
         "message 1 box 4 18 9 70 style 2\n>Help 1          B\n",
         5, "already defined at line 2"},
        {"message 2 box 4 25 9 70 style 2\n>h\n", 1, "screen"},
        {"message 2 box 4 18 9 80 style 2\n>h\n", 1, "screen"},
        {"message 2 box 4 5 9 70 style 2\n>h\n", 1, "room"},
        {"message 2 box 4 18 9 70 style 6\n>h\n", 1, "style"},
        {"message 2 box 4 18 9 70\n>h\n", 1, "expected"},
        {"message 0 box 4 18 9 70 style 2\n>h\n", 1, "1 to 32767"},
        {"message x box 4 18 9 70 style 2\n>h\n", 1, "not a number"},
        {"message 3 box 4 18 9 30 style 2\n>h\n|123456789012345678\n|1234567890123456789\n", 4, "does not fit"},
        {"message 3 box 4 18 9 70 style 2\n>h\n|tab\there\n", 3, "column 5"},
        {"message 3 box 4 18 9 70 style 2\n>h\n>again\n", 3, "second header"},
        {"message 3 box 4 18 9 70 style 2\n>h\n\nwhat is this\n", 4, "unrecognised"},
        {"message 3 box 4 18 9 70 style 2\n", 2, "no \">\" header"},
        {"# nothing\n", 0, "no messages"},
    };
    for (const Case& c : cases) {
        ToolRun run = compile_text(c.source);
        EXPECT_NE(run.exit_code, 0) << c.source;
        // A source without any message has no line to point at, so the expected text then goes
        // straight from the file name to "error:".
        std::string where = c.line ? "SOURCE.TXT:" + std::to_string(c.line) + ": error:" : "SOURCE.TXT: error:";
        EXPECT_NE(run.errors.find(where), std::string::npos) << c.source << "\ngot: " << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.source << "\ngot: " << run.errors;
        // The home is shared by all the cases, so a file written for one refused source would also
        // fail every case after it.
        EXPECT_FALSE(home.exists("KLV.MSG")) << "nothing written for a refused source";
    }
}

TEST_F(Msgc, WritesTheBlockLayout) {
    // Messages in three directory blocks; message 64 long enough to need four text
    // blocks, so its records cross block boundaries.
    std::ostringstream src;
    // A directory block holds 63 entries of 8 bytes, followed by its control words. Message 1 is
    // thus the first entry of the first block, 63 its last, 64 the first entry of the second
    // block, and 130 the fourth entry of the third.
    src << "message 1 box 4 18 9 70 style 2\n>Help 1          First\n|one\n|two\n";
    // It has a header and no text lines; the header itself becomes the single line, as the read at
    // the end of the test shows.
    src << "message 63 box 0 2 0 3 style 0\n>ab\n";  // one-line message in the smallest box
    src << "message 64 box 4 18 9 70 style 3\n>Help 64         Long Text\n";
    // Lengths run from 30 to 57, within the 58 columns of this box, and the letter changes from
    // line to line, so a lost, swapped or shortened line shows up in the comparison below.
    for (int i = 0; i < 40; ++i) src << "|" << std::string(30 + i % 28, static_cast<char>('A' + i % 26)) << "\n";
    src << "message 130 box 6 17 12 67 style 1\n>Message 130     Far\n|last\n";
    ToolRun run = compile_text(src.str());
    ASSERT_EQ(run.exit_code, 0) << run.errors;

    std::string bytes = output();
    ASSERT_EQ(bytes.size() % 512, 0u);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const long blocks = static_cast<long>(bytes.size() / 512);
    // Blocks are numbered from 1, so block n starts at byte (n - 1) * 512 and the first number
    // never used is one more than the count of blocks in the file.
    EXPECT_EQ(get_u16(b, 506), blocks + 1) << "next block never used";
    EXPECT_EQ(get_u16(b, 508), 0) << "no free chain";
    const long second = get_u16(b, 510);
    // Block 1 is the first directory block, so a valid link to the next is at least 2. A link of 0
    // would make the offset below negative and read in front of the buffer, hence an assertion
    // that stops the test.
    ASSERT_GT(second, 1);
    const long third = get_u16(b + (second - 1) * 512, 510);
    ASSERT_GT(third, 1);
    EXPECT_EQ(get_u16(b + (third - 1) * 512, 510), 0) << "end of the directory chain";
    // Entry 1 of the second directory block: message 64, its box and line count.
    const uint8_t* e64 = b + (second - 1) * 512;
    // An entry is the number of its first text block in bytes 0 and 1, then one byte each for line
    // count, top, bottom, left, right and style. The count of 40 leaves out the header.
    EXPECT_EQ(e64[2], 40);
    EXPECT_EQ(e64[3], 4);
    EXPECT_EQ(e64[4], 18);
    EXPECT_EQ(e64[5], 9);
    EXPECT_EQ(e64[6], 70);
    EXPECT_EQ(e64[7], 3);
    // Its text chain: three blocks, the last with link 0; kinds "^", "\" and the "~".
    long text = get_u16(e64, 0);
    int chain = 0;
    std::string stream;
    // The limit of 10 ends the walk if faulty links form a circle; the count check after the loop
    // then fails instead of the test hanging.
    while (text != 0 && chain < 10) {
        const uint8_t* t = b + (text - 1) * 512;
        // The first 2 bytes of a text block are the link to the next one and the other 510 are
        // text, so joining them gives back records that were cut at a block boundary.
        stream.append(reinterpret_cast<const char*>(t + 2), 510);
        text = get_u16(t, 0);
        ++chain;
    }
    EXPECT_EQ(chain, 4) << "1752 stream bytes in blocks of 510";
    EXPECT_EQ(stream[0], '^');
    // Length of the header text: "Help 64", nine blanks and "Long Text" make 7 + 9 + 9 = 25.
    EXPECT_EQ(static_cast<uint8_t>(stream[1]), 25);
    // Entry 63 of block 1: the one-line message with kind "|".
    const uint8_t* e63 = b + 8 * 62;
    EXPECT_EQ(e63[2], 1);
    // The + 2 steps over the link of the text block to the kind byte of its first record.
    EXPECT_EQ(b[(get_u16(e63, 0) - 1) * 512 + 2], '|');

    Message m;
    ASSERT_EQ(read(64, m), 1);
    ASSERT_EQ(m.lines.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(m.lines[i], std::string(30 + i % 28, static_cast<char>('A' + i % 26)));
    // The title is the header without its "Help 64" part and the blanks after it.
    EXPECT_EQ(message_title(m), "Long Text");
    ASSERT_EQ(read(63, m), 1);
    EXPECT_EQ(m.lines, std::vector<std::string>{"ab"});
    ASSERT_EQ(read(130, m), 1);
    EXPECT_EQ(m.lines, std::vector<std::string>{"last"});
    // Number 2 lies in the first directory block and 127 is the first entry of the third, so both
    // blocks exist; an entry that was never filled must read as no message.
    EXPECT_EQ(read(2, m), 0);
    EXPECT_EQ(read(127, m), 0);
}

}  // namespace
}  // namespace tw
