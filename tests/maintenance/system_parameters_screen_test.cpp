#include "maintenance/system_parameters_screen.h"
#include "maintenance/price_notation_setting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/block_file.h"
#include "storage/system_parameters.h"
#include "support/temp_home.h"
#include "tui/colour_screen.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"

namespace tw {
namespace {

// A small message file with the messages these screens show: directory blocks 1 and 2
// (messages 1-63 and 64-126), one text block per message.
std::string message_file(const std::vector<std::pair<int, std::string>>& messages) {
    const int text_start = 3;
    // Blocks count from 1 and are 512 bytes long. Two directory blocks plus one block per message
    // makes 512 * (2 + n) bytes, all zero, so whatever is not written below stays zero.
    std::vector<uint8_t> bytes(static_cast<size_t>(512) * (text_start - 1 + messages.size()), 0);
    // Stores a 16-bit value low byte first, at a byte offset inside a 1-based block.
    auto word = [&](int block, int offset, int value) {
        bytes[(block - 1) * 512 + offset] = static_cast<uint8_t>(value & 0xFF);
        bytes[(block - 1) * 512 + offset + 1] = static_cast<uint8_t>(value >> 8);
    };
    word(1, 510, 2);
    // This is the first block after the last text block: with seven messages, 3 + 7 = 10.
    word(1, 506, text_start + static_cast<int>(messages.size()));
    for (size_t i = 0; i < messages.size(); ++i) {
        int n = messages[i].first, text_block = text_start + static_cast<int>(i);
        // Each directory block has 63 entries of 8 bytes. Message 116 gives block 115 / 63 + 1 = 2
        // and entry 115 % 63 = 52, so its entry starts at byte 416 of block 2. A number above 126
        // would land in the text blocks.
        int directory = (n - 1) / 63 + 1, k = (n - 1) % 63;
        uint8_t* e = &bytes[(directory - 1) * 512 + 8 * k];
        // Only the low byte of the text block number is stored, which is enough while the file
        // stays below 256 blocks.
        e[0] = static_cast<uint8_t>(text_block);
        e[2] = 1;
        e[3] = 8, e[4] = 12, e[5] = 10, e[6] = 70, e[7] = 1;
        std::string header = "Message         " + messages[i].second;
        std::string line = messages[i].second;
        // The text starts two bytes into its block. Header and line each follow a marker character
        // and a one-byte length, so neither may be longer than 255 characters, and together with
        // the markers they must fit in the block.
        uint8_t* t = &bytes[(text_block - 1) * 512 + 2];
        *t++ = '^';
        *t++ = static_cast<uint8_t>(header.size());
        t = std::copy(header.begin(), header.end(), t);
        *t++ = '\\';
        *t++ = static_cast<uint8_t>(line.size());
        t = std::copy(line.begin(), line.end(), t);
        *t = '~';
    }
    return std::string(bytes.begin(), bytes.end());
}

void apply_colours(const int16_t* colours) {
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) set_colour_setting(colour_scheme, i, colours[i]);
}
// The starting colours come from a fresh scheme, so they do not depend on what an earlier test did
// to the running one.
void starting(int16_t* colours) {
    ColourScheme s = colour_set();
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) colours[i] = colour_setting(s, i);
}
// The mode is fixed at 3 so that Modify Colors can be reached; in mode 7 the same choice only
// gives message 17.
void open_screen() { system_parameters_screen_in_mode(3); }

// Rows count from 0, so row 24 is the bottom line of a 25-line screen.
std::string screen_row(const std::string& screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int r = 0; r <= row && std::getline(lines, line); ++r) {}
    return line;
}

// `count` screen cells from a column of a UTF-8 screen line (one character per cell).
std::string from(const std::string& line, int column, int count) {
    std::string out;
    int cell = 0;
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        if (cell >= column && cell < column + count) out += line.substr(i, n);
        i += n;
        ++cell;
    }
    return out;
}

// Gives an empty string when the file can't be opened, so a missing dump shows up as a failed
// comparison in the caller.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int word(const std::string& b, int offset) {
    // The casts matter where char is signed: the byte 0xFD has to count as 253 and not as -3.
    return static_cast<uint8_t>(b[offset]) + 256 * static_cast<uint8_t>(b[offset + 1]);
}

class SystemParametersScreen : public ::testing::Test {
protected:
    void SetUp() override {
        home.write_file("ORV/DATA/.keep", "");
        home.write_file("KLV.MSG", message_file({{7, "Graphics Board"},
                                                 {9, "Communication Port"},
                                                 {10, "Baud Rate"},
                                                 {16, "Color Plots Need EGA or VGA"},
                                                 {17, "Color Display Needed"},
                                                 {44, "Network Code"},
                                                 {116, "Data Path Not Found"}}));
        SystemParametersHooks hooks;
        hooks.apply_colours = apply_colours;
        hooks.starting_colours = starting;
        hooks.open_screen = open_screen;
        set_system_parameters_hooks(hooks);
        holiday_table = {};
    }
    void TearDown() override {
        show_message(-1);
        set_system_parameters_hooks({});
        clock_use_host();
    }
    // Headless start; with a dump file the final screen is written there when the
    // script runs out (the run then ends with EXIT_SCRIPT_EXHAUSTED).
    void start(const std::string& keys, const std::string& dump = "") {
        PlatformOptions options;
        options.backend = "headless";
        options.keys = keys;
        options.screen_dump = dump;
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        clock_set_today({2026, 12, 22});
        reset_colours();
        set_message_file_name("KLV.MSG");
        show_message(-1);
        show_message(0);
    }
    // Writes default parameters without running the screen.
    void write_defaults() {
        SystemParametersHooks hooks = system_parameters_hooks();
        SystemParametersHooks quiet = hooks;
        quiet.open_screen = nullptr;
        set_system_parameters_hooks(quiet);
        ASSERT_EQ(load_system_parameters(), 0);
        set_system_parameters_hooks(hooks);
    }
    std::string file() const { return home.read_file("SYSPARMS.IDX"); }

    testing::TempHome home;
};

using SystemParametersScreenDeathTest = SystemParametersScreen;

// EXPECT_EXIT runs its block in a child process. Files the child writes can be read here
// afterwards, but its changes to settings and colours in memory are lost, so only the file and the
// dump are checked.
TEST_F(SystemParametersScreenDeathTest, MissingFileIsCreatedAndTheScreenOpens) {
    std::string dump = home.file("screen.txt");
    EXPECT_EXIT(
        {
            start("", dump);
            load_system_parameters();
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    ASSERT_TRUE(home.exists("SYSPARMS.IDX"));
    EXPECT_EQ(word(file(), 210), 253);
    std::string screen = slurp(dump);
    EXPECT_NE(screen_row(screen, 1).find(" System Parameters "), std::string::npos) << screen;
    EXPECT_EQ(from(screen_row(screen, 3), 20, 9), "data path");
    EXPECT_EQ(from(screen_row(screen, 3), 47, 11), "C:\\ORV\\DATA");
    EXPECT_EQ(from(screen_row(screen, 9), 47, 4), "COM1");
    EXPECT_EQ(from(screen_row(screen, 10), 47, 4), "1200");
    // The position is a byte index, which equals the column only as long as the text before it is
    // plain ASCII.
    EXPECT_EQ(from(screen_row(screen, 24), 0, 80).find("Enter path where data is located."), 13u);
}

TEST_F(SystemParametersScreenDeathTest, ADamagedFileIsKeptAndRow24SaysSo) {
    // A full block of wrong content, unlike an empty file, counts as damaged. It must survive byte
    // for byte under the other name while a new default file takes its place.
    home.write_file("SYSPARMS.IDX", std::string(512, 'x'));
    std::string dump = home.file("screen.txt");
    EXPECT_EXIT(
        {
            start("", dump);
            load_system_parameters();
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    EXPECT_EQ(home.read_file("SYSPARMS.BAD"), std::string(512, 'x'));
    EXPECT_EQ(word(file(), 210), 253);
    EXPECT_NE(screen_row(slurp(dump), 24).find("SYSPARMS.IDX was damaged: kept as SYSPARMS.BAD"),
              std::string::npos)
        << slurp(dump);
}

TEST_F(SystemParametersScreenDeathTest, DataPathToAMissingFolderShowsMessage116) {
    write_defaults();
    std::string dump = home.file("screen.txt");
    // The script ends right after Enter, while the message is still waiting for a key, so the dump
    // catches it on the screen.
    EXPECT_EXIT(
        {
            start("<C-D>C:\\NOWHERE<Enter>", dump);
            open_screen();
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    std::string screen = slurp(dump);
    EXPECT_NE(screen.find("Data Path Not Found"), std::string::npos) << screen;
}

TEST_F(SystemParametersScreenDeathTest, PaintScreenSampleTextStaysInsideItsFrame) {
    std::string dump = home.file("screen.txt");
    // Enter chooses Paint Screen; the dump is the screen while a colour is being picked.
    EXPECT_EXIT(
        {
            start("<Enter>", dump);
            modify_colours(5, 1);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    std::string screen = slurp(dump);
    EXPECT_EQ(from(screen_row(screen, 4), 1, 1), "\u250c") << screen;
    // Both sides are checked on every row between the top and bottom edges, since sample text that
    // ran too far would overwrite the right edge at column 48.
    for (int row = 5; row <= 15; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(from(screen_row(screen, row), 1, 1), "\u2502");
        EXPECT_EQ(from(screen_row(screen, row), 48, 1), "\u2502");
    }
    // Thirty characters from column 13 end at column 42, short of the edge.
    EXPECT_EQ(from(screen_row(screen, 13), 13, 30), "This is the main screen color.");
    EXPECT_EQ(from(screen_row(screen, 16), 48, 1), "\u2518");
}

TEST_F(SystemParametersScreenDeathTest, ScreenPlotsOnACgaShowsMessage16OverTheAreaHelp) {
    std::string dump = home.file("screen.txt");
    // Four Rights reach "Screen Plots"; the dump is the screen while message 16 waits.
    EXPECT_EXIT(
        {
            start("<Right><Right><Right><Right><Enter>", dump);
            modify_colours(BOARD_CGA, 1);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    std::string screen = slurp(dump);
    EXPECT_NE(screen.find("Color Plots Need EGA or VGA"), std::string::npos) << screen;
    EXPECT_EQ(from(screen_row(screen, 18), 3, 25), "Area To Modify(Blinking):") << screen;
    EXPECT_EQ(from(screen_row(screen, 22), 3, 39), "Press [Esc] to exit to menu selections.") << screen;
    // A painted sample has its frame's top edge on this row, starting at column 1, so blanks here
    // show that the choice was refused before any drawing.
    EXPECT_EQ(from(screen_row(screen, 4), 2, 26), std::string(26, ' ')) << "nothing painted";
}

TEST_F(SystemParametersScreen, MissingFolderKeepsTheOldPathAndExistingFolderIsTaken) {
    write_defaults();
    home.write_file("MARKET/X/.keep", "");
    // C:\NOWHERE: message 116 (a key closes it), the field again from the old value;
    // then C:\MARKET\X, which exists.
    start("<C-D>C:\\NOWHERE<Enter>x<C-D>C:\\MARKET\\X<Esc>");
    open_screen();
    // The length 14 is given because the literal holds zero bytes: 11 characters of path and 3 of
    // padding. The file keeps the path without a closing backslash, while the setting in memory
    // has one.
    EXPECT_EQ(file().substr(0, 14), std::string("C:\\MARKET\\X\0\0\0", 14));
    EXPECT_EQ(system_settings.data_path, "C:\\MARKET\\X\\");
}

// One script and the bytes it must leave at an offset of SYSPARMS.IDX. Only as many bytes as the
// expected string holds are compared, and zero bytes stand for an empty field.
struct FieldCase {
    const char* keys;
    int offset;
    std::string stored;
};

TEST_F(SystemParametersScreen, FieldValuesChecksAndEscSaves) {
    const FieldCase cases[] = {
        // board type in small letters is stored in capitals; Esc on the next field saves
        {"<Down><C-D>mca<Esc>", 14, "MCA"},
        // a refused board type shows its help and the field is edited again from the old value
        {"<Down><C-D>XYZx<Esc>", 14, std::string(3, '\0')},
        // 9600 is clamped to 2400 and accepted; 1800 is refused (message 10, then the old value)
        {"<Down><Down><Down><Down><C-D>9600<Esc>", 24, "2400"},
        {"<Down><Down><Down><Down><C-D>1800x<Esc>", 24, "1200"},
        // an empty port is accepted
        {"<Down><Down><Down><C-D><Esc>", 20, std::string(4, '\0')},
        // The network code, above the price notation and the colours
        {"<PgDn><Up><Up><Up><C-D>z<Esc>", 66, std::string(1, '\0')},  // Z is refused; left empty
        {"<PgDn><Up><Up><Up><C-D>c<Esc>", 66, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        home.write_file("SYSPARMS.IDX", "");
        write_defaults();
        start(c.keys);
        open_screen();
        EXPECT_EQ(file().substr(c.offset, c.stored.size()), c.stored);
        EXPECT_EQ(word(file(), 210), 253);
    }
    EXPECT_EQ(dos_open_handle_count(), 1);  // only the message file
}

TEST_F(SystemParametersScreen, PasswordsShowStarsAndAreStoredAsEntered) {
    write_defaults();
    // Field 7 (Hale password, 6 characters: the edit ends by itself), then field 9.
    start("<Down><Down><Down><Down><Down><Down><Down>secret<Down>dj pass<Esc>");
    open_screen();
    std::string screen = platform_screen_text();
    // The blank after the stars is compared too, so an extra star would fail the test.
    EXPECT_EQ(from(screen_row(screen, 13), 47, 7), "****** ");
    EXPECT_EQ(from(screen_row(screen, 15), 47, 10), "*******   ");
    // Entries are turned into capitals, so the capital form is what would show if the stars were
    // missing.
    EXPECT_EQ(screen.find("SECRET"), std::string::npos);
    EXPECT_EQ(screen.find("DJ PASS"), std::string::npos);
    EXPECT_EQ(file().substr(48, 6), "SECRET");
    EXPECT_EQ(file().substr(56, 10), std::string("DJ PASS\0\0\0", 10));
    EXPECT_EQ(system_settings.dow_jones_password, "DJ PASS");
}

TEST_F(SystemParametersScreen, ClearingChristmasInModifyHolidaysEmptiesTheSlot) {
    write_defaults();
    // The slot must be filled beforehand, or finding it emptied later would prove nothing.
    ASSERT_GT(holiday_table.day[7], 0);
    // Field 12 "Y": Modify Holidays; seven Downs to Christmas Day, clear it, Esc; then
    // Enter on field 12 (now "N") leaves the screen.
    start("<PgDn>Y<Down><Down><Down><Down><Down><Down><Down><C-D><Esc><Enter>");
    open_screen();
    // The emptied field's day before 1900 is the entry, stored as it is.
    EXPECT_EQ(holiday_table.day[7], parse_date_text(""));
    const std::string stored = file();
    // Holidays are stored as two-byte values from offset 212, so entry 7 is at 212 + 14 = 226. It
    // is read as a signed number because word() can't return a negative one.
    EXPECT_EQ(get_s16(reinterpret_cast<const uint8_t*>(stored.data()), 212 + 14), parse_date_text(""));
    // Entry 0 still has its date, so clearing one holiday left the first alone.
    EXPECT_EQ(word(file(), 212), parse_date_text("01/02/89"));
    EXPECT_EQ(file().substr(68, 1), "N");
    EXPECT_EQ(weekday_of(parse_date_text("12/25/89")), 0);  // a Monday again, not a holiday
}

TEST_F(SystemParametersScreen, ModifyColorsChangesTheRunningColoursAndTheyAreSaved) {
    write_defaults();
    ASSERT_EQ(colour_scheme.screen.fg, 1);
    // Field 11 "Y": Modify Colors; Enter on "Paint Screen", Down (foreground 1 -> 2),
    // Enter, Esc leaves Modify Colors; Esc leaves the parameters screen.
    start("<PgDn><Up>Y<Enter><Down><Enter><Esc><Esc>");
    open_screen();
    EXPECT_EQ(colour_scheme.screen.fg, 2);
    EXPECT_EQ(word(file(), 150), 2);
    EXPECT_EQ(file().substr(67, 1), "N");
    // A restart reads them back.
    colour_scheme = colour_set();
    // The running scheme has just been set back to its defaults, where this foreground is 1, so
    // the 2 below can only come from the file.
    EXPECT_EQ(load_system_parameters(), 1);
    EXPECT_EQ(colour_scheme.screen.fg, 2);
}

TEST_F(SystemParametersScreen, ModifyColorsOutsideColourTextModeShowsMessage17Only) {
    write_defaults();
    ColourScheme before = colour_scheme;
    // The x closes the message, and Esc then leaves the screen.
    start("<PgDn><Up>Yx<Esc>");
    system_parameters_screen_in_mode(7);
    EXPECT_EQ(colour_scheme.screen.fg, before.screen.fg);
    EXPECT_EQ(file().substr(67, 1), "N");
}

TEST_F(SystemParametersScreen, PickColourSkipsThePairWithEqualColours) {
    start("<Up><Up><Up><Up><Up><Up><Up><Enter>");
    int16_t fg = 7, bg = 0;
    std::vector<int> seen;
    while (pick_colour(fg, bg, false) == 1) seen.push_back(fg);
    // Each Up lowers the foreground by one and returns 1. From 7 it reaches 1; the next step, 0,
    // would equal the background, so it is skipped and the count wraps to 15. Enter returns
    // something other than 1 and ends the loop.
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 2, 1, 15}));
}

TEST_F(SystemParametersScreen, PickColourForegroundOnlyRefusesBackgroundMoves) {
    start("<Left><Right><Esc>");
    int16_t fg = 3, bg = 5;
    // The beep counter is read first because only the difference matters: one beep for Left and
    // one for Right.
    int beeps = platform_beep_count();
    EXPECT_EQ(pick_colour(fg, bg, true), 0);
    EXPECT_EQ(platform_beep_count() - beeps, 2);
    EXPECT_EQ(bg, 5);
    EXPECT_EQ(fg, 3);
    EXPECT_NE(platform_screen_text().find("Background color can not be changed."), std::string::npos);
}

TEST_F(SystemParametersScreen, RecolourAreaChecksItsRectangle) {
    start("");
    // The arguments are top, left, bottom and right, counted from 0 and inclusive. Refused in turn
    // are a negative row, columns past 79, a bottom above the top and a row past 24.
    EXPECT_EQ(recolour_area(-1, 0, 3, 3, 1, 2), -1);
    EXPECT_EQ(recolour_area(0, 80, 3, 81, 1, 2), -1);
    EXPECT_EQ(recolour_area(3, 3, 2, 3, 1, 2), -1);
    EXPECT_EQ(recolour_area(20, 0, 25, 3, 1, 2), -1);
    // A single cell in the bottom right corner is the largest position accepted.
    EXPECT_EQ(recolour_area(24, 79, 24, 79, 1, 2), 0);
    uint16_t cell = 0;
    // Cell 24 * 80 + 79 = 1999 is the last of the 2000 on the screen. The colour attribute is in
    // the high byte of a cell, hence the shift below.
    read_screen_cells(1, 24 * 80 + 79, &cell);
    EXPECT_EQ(cell >> 8, cell_attribute(1, 2));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The price notation field: shown from the notation in force, kept with the home in its
// settings file (the parameters file keeps its bytes), in force at once.
TEST_F(SystemParametersScreen, PriceNotationFieldIsKeptWithTheHome) {
    write_defaults();
    const std::string parameters = file();
    home.write_file("SETTINGS.TXT", "# kept\nservice = x\n");
    // From the last field: up past the colours to the notation; D, then Esc saves.
    start("<PgDn><Up><Up>d<Esc>");
    open_screen();
    EXPECT_EQ(installed_price_notation(), PriceNotation::decimal);
    EXPECT_EQ(home.read_file("SETTINGS.TXT"), "# kept\nservice = x\nprices = decimal\n");
    EXPECT_EQ(file(), parameters);
    EXPECT_EQ(from(screen_row(platform_screen_text(), 17), 20, 28), "price notation             D");

    // Back to fractions; a field left as it was changes nothing.
    start("<PgDn><Up><Up>F<Esc>");
    open_screen();
    EXPECT_EQ(installed_price_notation(), PriceNotation::fractions);
    EXPECT_EQ(home.read_file("SETTINGS.TXT"), "# kept\nservice = x\nprices = fractions\n");
    home.write_file("SETTINGS.TXT", "");
    start("<PgDn><Up><Up><Enter><Esc>");
    open_screen();
    EXPECT_EQ(home.read_file("SETTINGS.TXT"), "");
    EXPECT_EQ(installed_price_notation(), PriceNotation::fractions);
}

TEST(PriceNotationSetting, CommandLineOverHomeOverDefault) {
    testing::TempHome home;
    EXPECT_EQ(start_up_price_notation(""), PriceNotation::fractions);  // no settings file
    home.write_file("SETTINGS.TXT", "prices = decimal\n");
    EXPECT_EQ(start_up_price_notation(""), PriceNotation::decimal);
    EXPECT_EQ(start_up_price_notation("fractions"), PriceNotation::fractions);
    home.write_file("SETTINGS.TXT", "prices = sixteenths\n");  // a word it does not know
    EXPECT_EQ(start_up_price_notation(""), PriceNotation::fractions);
    EXPECT_EQ(start_up_price_notation("decimal"), PriceNotation::decimal);
}

}  // namespace
}  // namespace tw
