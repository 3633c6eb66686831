#pragma once
// The system parameters file "SYSPARMS.IDX" in the current directory: one 512-byte block
// holding all configuration. It holds the data-service passwords, so it is created
// readable and writable by its owner only.
//
// Block 1 (text fields NUL-filled to their width; numbers 16-bit little-endian):
//   offset width  field                      default when created
//        0    14  data path                  current drive + ":\ORV\DATA"
//       14     3  graphics board type        from the adapter: HER, CGA, EGA, VGA or empty
//       17     3  printer type ("HPL" LaserJet) empty
//       20     4  communications port        "COM1"
//       24     4  modem baud rate            "1200"
//       28    14  phone number               empty
//       42     6  Hale Systems user ID       empty
//       48     6  Hale Systems password      empty
//       54     2  Hale Systems charge code   empty
//       56    10  Dow Jones password         empty
//       66     1  network code "A".."G"      "A"
//       67     1  modify colors flag         "N"
//       68     1  modify holidays flag       "N"
//       69    79  reserved, zero
//      148     2  creation date (DayNumber)  today
//      150    60  the 30 colour settings     the starting set
//      210     2  validity marker            253
//      212    20  the holiday table, slots 0-9  the 1989 holidays, two empty slots
//      232   280  reserved, zero
//
// Storage sits below the text interface, so the colours are kept here as the 30 raw
// numbers; the text interface installs hooks that put them into the colour scheme, give
// the starting set of a new file, show the outdated-holidays message and open the
// System Parameters screen.
#include <cstdint>
#include <string>

#include "storage/block_file.h"
#include "storage/calendar.h"

namespace tw {

constexpr const char* SYSTEM_PARAMETERS_FILE = "SYSPARMS.IDX";
// Where a damaged parameters file is kept before the defaults replace it.
constexpr const char* SYSPARMS_DAMAGED_COPY = "SYSPARMS.BAD";

// The data-service credentials never go into the hand-over's command text, whose
// arguments every user of the machine can read: the text holds the placeholder where
// they stand, and they travel in the environment variable, which only the user (and the
// programs the user starts) can read. The data-update program removes the variable once
// it has taken it.
constexpr const char* HANDOVER_CREDENTIALS_VARIABLE = "TW_CREDENTIALS";
constexpr const char* HANDOVER_CREDENTIALS_PLACEHOLDER = "$TW_CREDENTIALS";
constexpr int SYSPARMS_TEXT_FIELDS = 13;
constexpr int SYSPARMS_COLOURS = 30;
constexpr int SYSPARMS_VALID_MARKER = 253;
constexpr int SYSPARMS_CREATED_OFFSET = 148;
constexpr int SYSPARMS_COLOURS_OFFSET = 150;
constexpr int SYSPARMS_MARKER_OFFSET = 210;
constexpr int SYSPARMS_HOLIDAYS_OFFSET = 212;
constexpr int SYSPARMS_OUTDATED_HOLIDAYS_MESSAGE = 109;

// Indexes of the 13 text fields (also the System Parameters form's fields).
enum SysparmField : int {
    SP_DATA_PATH = 0,
    SP_BOARD_TYPE = 1,
    SP_PRINTER_TYPE = 2,
    SP_COMM_PORT = 3,
    SP_BAUD_RATE = 4,
    SP_PHONE = 5,
    SP_HALE_USER = 6,
    SP_HALE_PASSWORD = 7,
    SP_HALE_CHARGE = 8,
    SP_DOW_JONES_PASSWORD = 9,
    SP_NETWORK_CODE = 10,
    SP_MODIFY_COLOURS = 11,
    SP_MODIFY_HOLIDAYS = 12,
};
// The record's field offset table: field i occupies bytes off[i + 1] to off[i + 2] - 1
// (entry 0 is the record's key slot, as in the keyed records).
extern const int SYSPARMS_FIELD_OFFSETS[16];
// Width in bytes of text field i (14, 3, 3, 4, 4, 14, 6, 6, 2, 10, 1, 1, 1).
int sysparm_field_width(int field);
int sysparm_field_offset(int field);

constexpr int SYSPARMS_TEXT_MAX = 14;

struct SystemParameters {
    char text[SYSPARMS_TEXT_FIELDS][SYSPARMS_TEXT_MAX + 1] = {};  // NUL-terminated
    DayNumber created = 0;
    int16_t colours[SYSPARMS_COLOURS] = {};
    int16_t marker = 0;
    DayNumber holidays[HOLIDAY_SLOTS] = {};
    // The block as read (or as created): saving starts from it, so that the creation
    // date and the reserved bytes stay as they were.
    Block block = {};
};

// The process-wide settings derived from the parameters (apply_system_parameters).
struct SystemSettings {
    std::string data_path = "C:\\ORV\\DATA\\";  // always ends with a backslash
    std::string board_type;
    std::string printer_type;
    int comm_port_index = 0;  // fourth character of the port text minus '1'; negative when empty
    int baud_rate = 1200;     // decimal value of the baud text, 0 when empty
    std::string phone;
    std::string hale_account;  // user ID, space, password, space, charge code
    std::string dow_jones_password;
    int network_code_index = 0;  // letter minus 'A', 0 when empty
    char modify_colours_flag = 'N';
    char modify_holidays_flag = 'N';
    int16_t marker = 0;
};
extern SystemSettings system_settings;

// Calls from storage up to the text interface, installed at start-up. Any may be null.
struct SystemParametersHooks {
    // Put the 30 colour numbers into the colour scheme.
    void (*apply_colours)(const int16_t* colours) = nullptr;
    // The 30 numbers a new file starts with (from the display found at start-up).
    void (*starting_colours)(int16_t* colours) = nullptr;
    // The board type text of the adapter found at start-up ("HER", "CGA", "EGA", "VGA",
    // or empty for none or a monochrome text adapter).
    const char* (*board_type)() = nullptr;
    // Outdated holidays: clear the screen and show message 109.
    void (*outdated_holidays)() = nullptr;
    // The file was missing or invalid and now holds the defaults: open the System
    // Parameters screen so the user completes them.
    void (*open_screen)() = nullptr;
};
void set_system_parameters_hooks(const SystemParametersHooks& hooks);
const SystemParametersHooks& system_parameters_hooks();

// Decoding and encoding of block 1 (decode trusts nothing: every text is cut to its
// width; the values are taken as they are).
void decode_system_parameters(const uint8_t* block, SystemParameters& params);
// Puts the 13 text fields, the 30 colours, the marker 253 and the ten holidays into
// params.block (creation date and reserved bytes as they are) and copies it to `block`.
void encode_system_parameters(SystemParameters& params, uint8_t* block);
// The defaults of a new file (today's date from the clock, the data path on the
// current drive, board type and colours from the hooks).
SystemParameters default_system_parameters();

// Derives system_settings, the colour scheme (through the hook) and holiday_table.
void apply_system_parameters(const SystemParameters& params);

// Start-up: reads the file; a missing, empty or invalid one (marker not 253) is replaced
// by the defaults, which are applied, and then the System Parameters screen opens
// (hook). An invalid file that holds bytes is first kept as SYSPARMS_DAMAGED_COPY. A
// file that exists but cannot be opened is left alone: the defaults are applied for
// this run, nothing is written and the screen does not open. A valid file whose
// Christmas holiday lies before its creation date, or without a New Year's Day, gets the
// outdated-holidays message (hook).
// Returns 1 when a valid file was read, 0 when the defaults were written, -1 when they
// could not be written or the file could not be opened (the defaults are in force in
// memory).
int load_system_parameters();
// The name the last load kept a damaged file under (empty when it kept none), once: the
// call clears it, so only the screen that opens after the load tells of it.
std::string take_system_parameters_damaged_copy();

// Reads block 1 into params (the System Parameters screen's start). Returns 0, or -1
// when the file cannot be opened or read (params then holds empty fields).
int read_system_parameters(SystemParameters& params);

// Writes the record as block 1 (creating the file owner-only when missing) and applies
// it. Returns 0, or -1 when the file could not be opened or written (the settings are
// applied all the same, so the running program uses what the user entered).
int save_system_parameters(SystemParameters& params);

}  // namespace tw
