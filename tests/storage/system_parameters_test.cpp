/*
 * Checks how the 512-byte SYSPARMS.IDX is created, replaced, read, applied and saved, down to
 * single bytes. A test brings the file into some state in a home folder, calls load or save, then
 * compares the raw bytes, the global system_settings and what the hooks recorded. The load result
 * tells the cases apart: 0 when defaults were written, 1 when a valid file was used, -1 when the
 * file could not be opened. The clock is fixed because the creation date in the file comes from
 * it.
 */
#include "storage/system_parameters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// The hooks are free functions without access to the fixture, so what they record lives in globals
// that SetUp has to clear before each test.
int screens_opened = 0;
int outdated_messages = 0;
int16_t applied_colours[SYSPARMS_COLOURS];

void count_screen() { ++screens_opened; }
void count_outdated() { ++outdated_messages; }
void record_colours(const int16_t* c) { std::memcpy(applied_colours, c, sizeof applied_colours); }
// Gives each entry a value that follows from its index (entry 5 is 5, entry 29 is 5 again), so a
// shifted or swapped colour shows up in the file.
void starting(int16_t* c) {
    for (int i = 0; i < SYSPARMS_COLOURS; ++i) c[i] = static_cast<int16_t>(i % 8);
}
const char* vga() { return "VGA"; }

// Reads a 16-bit word, low byte first. The casts matter where char is signed: the low byte of 253
// would otherwise count as -3.
int word(const std::string& b, int offset) {
    return static_cast<uint8_t>(b[offset]) + 256 * static_cast<uint8_t>(b[offset + 1]);
}

class SystemParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every date check rests on this day: it is the creation date written to the file, and
        // 12/25/26 lies three days after it.
        clock_set_today({2026, 12, 22});
        screens_opened = outdated_messages = 0;
        // Filling with bytes of -1 makes each int16_t -1, a value starting() never gives, so an
        // entry the hook did not write cannot pass for an applied colour.
        std::memset(applied_colours, -1, sizeof applied_colours);
        SystemParametersHooks hooks;
        hooks.apply_colours = record_colours;
        hooks.starting_colours = starting;
        hooks.board_type = vga;
        hooks.outdated_holidays = count_outdated;
        hooks.open_screen = count_screen;
        set_system_parameters_hooks(hooks);
        // Settings and holidays are globals too; without this reset a value left by an earlier
        // test could satisfy a check here.
        system_settings = SystemSettings{};
        holiday_table = {};
    }
    // The hooks and the clock outlive the fixture, so both are put back for whatever test runs
    // next in the program.
    void TearDown() override {
        set_system_parameters_hooks({});
        clock_use_host();
    }
    std::string file() const { return home.read_file("SYSPARMS.IDX"); }

    testing::TempHome home;
};

TEST_F(SystemParametersTest, MissingFileIsCreatedOwnerOnlyWithDefaultsAndOpensTheScreen) {
    EXPECT_EQ(load_system_parameters(), 0);
    EXPECT_EQ(screens_opened, 1);
    EXPECT_EQ(outdated_messages, 0);
    std::string b = file();
    ASSERT_EQ(b.size(), 512u);
    // The explicit length keeps the three zero bytes, where the constructor from a plain literal
    // would stop at the first. The path has 11 characters in a field of 14.
    EXPECT_EQ(b.substr(0, 14), std::string("C:\\ORV\\DATA\0\0\0", 14));
    EXPECT_EQ(b.substr(14, 3), "VGA");
    EXPECT_EQ(b.substr(17, 3), std::string(3, '\0'));
    // Two neighbouring fields with no separator: COM1 at 20 to 23 and 1200 at 24 to 27.
    EXPECT_EQ(b.substr(20, 8), "COM11200");
    EXPECT_EQ(b.substr(28, 38), std::string(38, '\0'));
    EXPECT_EQ(b.substr(66, 3), "ANN");
    EXPECT_EQ(b.substr(69, 79), std::string(79, '\0'));
    EXPECT_EQ(word(b, 148), parse_date_text("12/22/26"));
    // Thirty colour words fill 150 to 209, which puts the next word at 210.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(word(b, 150 + 2 * i), i % 8);
    EXPECT_EQ(word(b, 210), 253);
    const char* holidays[] = {"01/02/89", "02/20/89", "03/24/89", "05/29/89",
                              "07/04/89", "09/04/89", "11/23/89", "12/25/89"};
    // The eighth holiday sits at 212 + 2 * 7 = 226 and ends at 227, so the zero filling checked
    // next begins at 228.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(word(b, 212 + 2 * i), parse_date_text(holidays[i])) << i;
    EXPECT_EQ(b.substr(228), std::string(512 - 228, '\0'));

    struct stat st {};
    ASSERT_EQ(::stat(home.file("SYSPARMS.IDX").c_str(), &st), 0);
    // st_mode also carries the file type, hence the mask before comparing permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_TRUE(home.exists("ORV/DATA"));  // the default data folder is made

    // The defaults are in force.
    EXPECT_EQ(system_settings.data_path, "C:\\ORV\\DATA\\");
    EXPECT_EQ(system_settings.comm_port_index, 0);
    EXPECT_EQ(system_settings.baud_rate, 1200);
    EXPECT_EQ(holiday_table.day[7], parse_date_text("12/25/89"));
    EXPECT_EQ(applied_colours[5], 5);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(SystemParametersTest, InvalidOrEmptyFileIsReplacedByTheDefaults) {
    // One content is empty, one has the full size but wrong bytes (its word at 210 is 120 + 256 *
    // 120 = 30840), and one is too short.
    for (std::string content : {std::string(), std::string(512, 'x'), std::string(100, '\0')}) {
        home.write_file("SYSPARMS.IDX", content);
        // Clears the copy kept in the previous round, so that the check below speaks for this
        // content alone.
        std::remove(home.file("SYSPARMS.BAD").c_str());
        screens_opened = 0;
        EXPECT_EQ(load_system_parameters(), 0);
        EXPECT_EQ(screens_opened, 1);
        std::string b = file();
        ASSERT_EQ(b.size(), 512u);
        EXPECT_EQ(word(b, 210), 253);
        EXPECT_EQ(b.substr(20, 4), "COM1");
        // A damaged file that held bytes is kept beside the new one, and said once.
        const bool kept = !content.empty();
        EXPECT_EQ(home.exists("SYSPARMS.BAD"), kept) << content.size();
        if (kept) {
            EXPECT_EQ(home.read_file("SYSPARMS.BAD"), content);
        }
        EXPECT_EQ(take_system_parameters_damaged_copy(), kept ? "SYSPARMS.BAD" : "");
        // Taking the name also clears it: a second call returns an empty string.
        EXPECT_EQ(take_system_parameters_damaged_copy(), "");
    }
}

TEST_F(SystemParametersTest, AFileThatCannotBeOpenedIsNeverTakenForAMissingOne) {
    // A folder of that name opens for nobody, root included.
    ASSERT_EQ(::mkdir(home.file("SYSPARMS.IDX").c_str(), 0755), 0);
    // Had load treated this as a missing file, it would have returned 0 and opened the screen.
    EXPECT_EQ(load_system_parameters(), -1);
    EXPECT_EQ(screens_opened, 0);
    struct stat st {};
    ASSERT_EQ(::stat(home.file("SYSPARMS.IDX").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(home.exists("SYSPARMS.BAD"));
    EXPECT_EQ(system_settings.data_path, "C:\\ORV\\DATA\\");  // the defaults, in memory only
}

TEST_F(SystemParametersTest, ValidFileIsAppliedAndOutdatedHolidaysAreReported) {
    ASSERT_EQ(load_system_parameters(), 0);  // defaults with 1989 holidays, created 2026
    screens_opened = 0;
    EXPECT_EQ(load_system_parameters(), 1);
    EXPECT_EQ(screens_opened, 0);
    EXPECT_EQ(outdated_messages, 1);  // Christmas 1989 is before the creation date

    SystemParameters p;
    ASSERT_EQ(read_system_parameters(p), 0);
    // Only the last holiday moves past the creation date. The other seven keep their 1989 dates
    // and still bring no message.
    p.holidays[7] = parse_date_text("12/25/26");
    ASSERT_EQ(save_system_parameters(p), 0);
    outdated_messages = 0;
    EXPECT_EQ(load_system_parameters(), 1);
    EXPECT_EQ(outdated_messages, 0);
    p.holidays[0] = parse_date_text("");  // a field emptied on Modify Holidays: no message
    ASSERT_EQ(save_system_parameters(p), 0);
    EXPECT_EQ(load_system_parameters(), 1);
    EXPECT_EQ(outdated_messages, 0);
    // A stored 0 does bring the message, unlike the emptied field above. The counter was last
    // reset before three loads, so the 1 expected below belongs to the final one.
    p.holidays[0] = 0;  // no New Year's Day
    ASSERT_EQ(save_system_parameters(p), 0);
    EXPECT_EQ(load_system_parameters(), 1);
    EXPECT_EQ(outdated_messages, 1);
}

// Applies the texts directly, with no file involved. The path gains a closing backslash only where
// it lacks one, the port counts from COM1 as 0, and the network letter counts from A, so G gives
// 6. The last row pins the results for empty texts; its -49 equals 0 minus 49, the character code
// of '1'.
TEST_F(SystemParametersTest, SettingsDerivedFromTheTexts) {
    struct Case {
        const char* path;
        const char* port;
        const char* baud;
        const char* network;
        const char* want_path;
        int want_port;
        int want_baud;
        int want_network;
    } cases[] = {
        {"C:\\ORV\\DATA", "COM1", "1200", "A", "C:\\ORV\\DATA\\", 0, 1200, 0},
        {"C:\\ORV\\DATA\\", "COM2", "2400", "G", "C:\\ORV\\DATA\\", 1, 2400, 6},
        {"D:\\X", "", "", "", "D:\\X\\", -49, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from the defaults keeps the fields that a row does not set filled in.
        SystemParameters p = default_system_parameters();
        std::snprintf(p.text[SP_DATA_PATH], 15, "%s", c.path);
        std::snprintf(p.text[SP_COMM_PORT], 15, "%s", c.port);
        std::snprintf(p.text[SP_BAUD_RATE], 15, "%s", c.baud);
        std::snprintf(p.text[SP_NETWORK_CODE], 15, "%s", c.network);
        std::snprintf(p.text[SP_HALE_USER], 15, "USER");
        std::snprintf(p.text[SP_HALE_PASSWORD], 15, "PW");
        std::snprintf(p.text[SP_HALE_CHARGE], 15, "CC");
        apply_system_parameters(p);
        EXPECT_EQ(system_settings.data_path, c.want_path) << c.path;
        EXPECT_EQ(system_settings.comm_port_index, c.want_port) << c.port;
        EXPECT_EQ(system_settings.baud_rate, c.want_baud) << c.baud;
        EXPECT_EQ(system_settings.network_code_index, c.want_network) << c.network;
        EXPECT_EQ(system_settings.hale_account, "USER PW CC");
    }
}

TEST_F(SystemParametersTest, SaveKeepsCreationDateAndReservedBytes) {
    ASSERT_EQ(load_system_parameters(), 0);
    std::string b = file();
    // Offset 100 lies between the texts and the creation date, 300 behind the holidays.
    b[100] = 'R';  // reserved bytes written by someone else stay
    b[300] = 'S';
    home.write_file("SYSPARMS.IDX", b);
    // Moves the clock on after creation, so a save that stamped the current day would fail the
    // date check below.
    clock_set_today({2027, 3, 1});
    SystemParameters p;
    ASSERT_EQ(read_system_parameters(p), 0);
    std::snprintf(p.text[SP_DOW_JONES_PASSWORD], 15, "SECRET1234");
    std::snprintf(p.text[SP_HALE_USER], 15, "ABCDEFGHIJ");  // longer than the field's 6
    ASSERT_EQ(save_system_parameters(p), 0);
    std::string after = file();
    EXPECT_EQ(word(after, 148), parse_date_text("12/22/26"));
    EXPECT_EQ(after[100], 'R');
    EXPECT_EQ(after[300], 'S');
    EXPECT_EQ(after.substr(56, 10), "SECRET1234");
    EXPECT_EQ(after.substr(42, 6), "ABCDEF");
    // The field of 6 ends at 47; an uncut copy of the ten characters would have reached 51.
    EXPECT_EQ(after.substr(48, 6), std::string(6, '\0'));  // the next field is untouched
    // No load follows the save, so saving itself must put the new values in force.
    EXPECT_EQ(system_settings.dow_jones_password, "SECRET1234");
}

TEST_F(SystemParametersTest, DecodeCutsEveryTextToItsWidth) {
    Block block;
    // A block without a single zero byte leaves the field width as the only thing that can end a
    // text.
    std::memset(block, 'Z', sizeof block);
    SystemParameters p;
    decode_system_parameters(block, p);
    for (int i = 0; i < SYSPARMS_TEXT_FIELDS; ++i)
        EXPECT_EQ(std::strlen(p.text[i]), static_cast<size_t>(sysparm_field_width(i))) << i;
    EXPECT_EQ(sysparm_field_offset(SP_DOW_JONES_PASSWORD), 56);
    EXPECT_EQ(sysparm_field_width(SP_DOW_JONES_PASSWORD), 10);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The fixture is visible here because reopening an unnamed namespace in the same source continues
// it. Load creates the file as 0600, so the test first widens it to 0644 to have something for the
// save to narrow.
TEST_F(SystemParametersTest, SavingNarrowsAnOlderFileToItsOwner) {
    ASSERT_EQ(load_system_parameters(), 0);
    ASSERT_EQ(::chmod(home.file("SYSPARMS.IDX").c_str(), 0644), 0);
    SystemParameters params;
    ASSERT_EQ(read_system_parameters(params), 0);
    ASSERT_EQ(save_system_parameters(params), 0);
    struct stat st {};
    ASSERT_EQ(::stat(home.file("SYSPARMS.IDX").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace tw
