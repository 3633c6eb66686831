/*
 * Turns the one-block parameters file into the settings the running program uses, and back. A
 * block is decoded into a SystemParameters, and apply_system_parameters spreads that over
 * system_settings, holiday_table and, through the hooks, the colours. Saving encodes the values
 * over the block kept in the same struct, writes it and applies it. At start-up
 * load_system_parameters chooses between a valid file, a new default file and defaults for this
 * run only. The hooks have to be installed before that load, because it takes the board type and
 * starting colours from them and skips those that are null.
 */
#include "storage/system_parameters.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"

namespace tw {

// A field's width is the distance to the next entry, so moving one offset changes two widths. The
// phone is field 5: entries 6 and 7 are 28 and 42, giving offset 28 and width 14.
const int SYSPARMS_FIELD_OFFSETS[16] = {0, 0, 14, 17, 20, 24, 28, 42, 48, 54, 56, 66, 67, 68, 69, 511};

SystemSettings system_settings;

namespace {

SystemParametersHooks g_hooks;

// 01/02/89, 02/20/89, 03/24/89, 05/29/89, 07/04/89, 09/04/89, 11/23/89, 12/25/89.
const char* const DEFAULT_HOLIDAYS[8] = {"01/02/89", "02/20/89", "03/24/89", "05/29/89",
                                         "07/04/89", "09/04/89", "11/23/89", "12/25/89"};

// These slots follow the order of DEFAULT_HOLIDAYS; the outdated test in load_system_parameters
// relies on both.
constexpr int CHRISTMAS_SLOT = 7;
constexpr int NEW_YEAR_SLOT = 0;

void set_text(SystemParameters& p, int field, const char* text) {
    std::snprintf(p.text[field], sizeof p.text[field], "%.*s", sysparm_field_width(field), text);
}

std::string g_damaged_copy;

// A file that holds bytes but no valid block may still hold the user's settings: it is
// kept under SYSPARMS_DAMAGED_COPY (an older copy there is replaced) before the defaults
// take its place.
void keep_damaged_file() {
    // The older copy goes first because a DOS rename does not replace an existing file. The name
    // is noted only when the rename worked, so the user is not told of a copy that was not made.
    dos_delete(SYSPARMS_DAMAGED_COPY);
    if (dos_rename(SYSTEM_PARAMETERS_FILE, SYSPARMS_DAMAGED_COPY) == 0) g_damaged_copy = SYSPARMS_DAMAGED_COPY;
}

}  // namespace

std::string take_system_parameters_damaged_copy() {
    std::string name;
    name.swap(g_damaged_copy);
    return name;
}

int sysparm_field_offset(int field) {
    // An index outside the 13 fields gives offset 0, which is also the data path's offset; the
    // width of 0 is what tells them apart.
    if (field < 0 || field >= SYSPARMS_TEXT_FIELDS) return 0;
    return SYSPARMS_FIELD_OFFSETS[field + 1];
}

int sysparm_field_width(int field) {
    if (field < 0 || field >= SYSPARMS_TEXT_FIELDS) return 0;
    return SYSPARMS_FIELD_OFFSETS[field + 2] - SYSPARMS_FIELD_OFFSETS[field + 1];
}

// The whole set is copied and replaces the earlier one, so a hook left null here is switched off.
void set_system_parameters_hooks(const SystemParametersHooks& hooks) { g_hooks = hooks; }
const SystemParametersHooks& system_parameters_hooks() { return g_hooks; }

void decode_system_parameters(const uint8_t* block, SystemParameters& p) {
    // The whole block is kept so that a later save carries the bytes no field covers. The marker
    // is decoded but not judged; load_system_parameters does that.
    std::memcpy(p.block, block, BLOCK_SIZE);
    for (int i = 0; i < SYSPARMS_TEXT_FIELDS; ++i)
        get_string_field(block, sysparm_field_offset(i), sysparm_field_width(i), p.text[i]);
    p.created = get_s16(block, SYSPARMS_CREATED_OFFSET);
    for (int i = 0; i < SYSPARMS_COLOURS; ++i)
        p.colours[i] = static_cast<int16_t>(get_u16(block, SYSPARMS_COLOURS_OFFSET + 2 * i));
    p.marker = static_cast<int16_t>(get_u16(block, SYSPARMS_MARKER_OFFSET));
    for (int i = 0; i < HOLIDAY_SLOTS; ++i) p.holidays[i] = get_s16(block, SYSPARMS_HOLIDAYS_OFFSET + 2 * i);
}

void encode_system_parameters(SystemParameters& p, uint8_t* block) {
    for (int i = 0; i < SYSPARMS_TEXT_FIELDS; ++i) {
        // At most the field's width, so a long text never runs into the next field.
        char text[SYSPARMS_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, "%.*s", sysparm_field_width(i), p.text[i]);
        put_string_field(p.block, sysparm_field_offset(i), text, sysparm_field_width(i));
    }
    for (int i = 0; i < SYSPARMS_COLOURS; ++i) put_s16(p.block, SYSPARMS_COLOURS_OFFSET + 2 * i, p.colours[i]);
    // Encoding makes the block valid whatever marker was read. The creation date is not written
    // from p.created, so changing that member alone does not reach the file.
    p.marker = SYSPARMS_VALID_MARKER;
    put_s16(p.block, SYSPARMS_MARKER_OFFSET, SYSPARMS_VALID_MARKER);
    for (int i = 0; i < HOLIDAY_SLOTS; ++i) put_s16(p.block, SYSPARMS_HOLIDAYS_OFFSET + 2 * i, p.holidays[i]);
    // Callers may pass p.block itself; the copy is then skipped, as memcpy must not be given
    // overlapping memory.
    if (block != p.block) std::memcpy(block, p.block, BLOCK_SIZE);
}

SystemParameters default_system_parameters() {
    SystemParameters p;
    char path[16];
    std::snprintf(path, sizeof path, "%c:\\ORV\\DATA", dos_current_drive());
    set_text(p, SP_DATA_PATH, path);
    set_text(p, SP_BOARD_TYPE, g_hooks.board_type ? g_hooks.board_type() : "");
    set_text(p, SP_COMM_PORT, "COM1");
    set_text(p, SP_BAUD_RATE, "1200");
    set_text(p, SP_NETWORK_CODE, "A");
    set_text(p, SP_MODIFY_COLOURS, "N");
    set_text(p, SP_MODIFY_HOLIDAYS, "N");
    p.created = today_day_number();
    // Put into the block by hand, because encode_system_parameters leaves the creation date alone.
    put_s16(p.block, SYSPARMS_CREATED_OFFSET, p.created);
    if (g_hooks.starting_colours) g_hooks.starting_colours(p.colours);
    for (int i = 0; i < 8; ++i) p.holidays[i] = parse_date_text(DEFAULT_HOLIDAYS[i]);
    encode_system_parameters(p, p.block);
    return p;
}

void apply_system_parameters(const SystemParameters& p) {
    SystemSettings& s = system_settings;
    s.data_path = p.text[SP_DATA_PATH];
    // An empty path becomes "\", the root of the current drive. File names are appended directly,
    // so the backslash must be there.
    if (s.data_path.empty() || s.data_path.back() != '\\') s.data_path += '\\';
    s.board_type = p.text[SP_BOARD_TYPE];
    s.printer_type = p.text[SP_PRINTER_TYPE];
    // The fourth character minus '1'; a shorter text (an empty one) gives NUL minus '1'.
    const char* port = p.text[SP_COMM_PORT];
    // "COM1" gives 0 and "COM2" gives 1; an empty text gives 0 - 49 = -49.
    s.comm_port_index = (std::strlen(port) >= 4 ? static_cast<unsigned char>(port[3]) : 0) - '1';
    int baud = 0;
    // Reading stops at the first character that is no digit: "1200" builds up as 1, 12, 120, 1200.
    for (const char* c = p.text[SP_BAUD_RATE]; *c >= '0' && *c <= '9'; ++c) baud = baud * 10 + (*c - '0');
    s.baud_rate = baud;
    s.phone = p.text[SP_PHONE];
    // The two separating spaces are there even when the parts are empty, so this string is never
    // empty.
    s.hale_account = std::string(p.text[SP_HALE_USER]) + " " + p.text[SP_HALE_PASSWORD] + " " +
                     p.text[SP_HALE_CHARGE];
    s.dow_jones_password = p.text[SP_DOW_JONES_PASSWORD];
    char network = p.text[SP_NETWORK_CODE][0];
    s.network_code_index = network ? static_cast<unsigned char>(network) - 'A' : 0;
    s.modify_colours_flag = p.text[SP_MODIFY_COLOURS][0];
    s.modify_holidays_flag = p.text[SP_MODIFY_HOLIDAYS][0];
    s.marker = p.marker;
    if (g_hooks.apply_colours) g_hooks.apply_colours(p.colours);
    for (int i = 0; i < HOLIDAY_SLOTS; ++i) holiday_table.day[i] = p.holidays[i];
}

int read_system_parameters(SystemParameters& params) {
    params = SystemParameters{};
    int handle = dos_open(SYSTEM_PARAMETERS_FILE, DosAccess::read_write);
    if (handle < 0) return -1;
    Block block = {};
    long got = read_block(handle, 1, block);
    dos_close(handle);
    // A short block counts as read, its missing bytes being zero. The marker is not checked, so
    // the values of an invalid file are returned too.
    if (got <= 0) return -1;
    decode_system_parameters(block, params);
    return 0;
}

int load_system_parameters() {
    g_damaged_copy.clear();
    Block block = {};
    int handle = dos_open(SYSTEM_PARAMETERS_FILE, DosAccess::read_write);
    if (handle < 0 && dos_last_error() != DOS_FILE_NOT_FOUND && dos_last_error() != DOS_PATH_NOT_FOUND) {
        // The file is there but cannot be opened: it still holds the user's settings, so
        // it is neither replaced nor rewritten; the defaults serve this run only.
        apply_system_parameters(default_system_parameters());
        return -1;
    }
    if (handle >= 0) {
        long got = read_block(handle, 1, block);
        dos_close(handle);
        if (got > 0) {
            SystemParameters p;
            decode_system_parameters(block, p);
            if (p.marker == SYSPARMS_VALID_MARKER) {
                apply_system_parameters(p);
                // Christmas is compared with the file's creation date, not with today. A file
                // created on 02/01/90 that still holds 12/25/89 is outdated, and stays so at each
                // start until the holidays are changed, since saving keeps the creation date.
                if ((p.holidays[CHRISTMAS_SLOT] < p.created || p.holidays[NEW_YEAR_SLOT] == 0) &&
                    g_hooks.outdated_holidays)
                    g_hooks.outdated_holidays();
                return 1;
            }
            keep_damaged_file();
        }
        // Reached for an empty file, which is dropped without a copy, and after keep_damaged_file,
        // whose rename normally leaves nothing here to delete.
        dos_delete(SYSTEM_PARAMETERS_FILE);
    }
    SystemParameters p = default_system_parameters();
    int result = 0;
    handle = dos_create(SYSTEM_PARAMETERS_FILE, false, true);
    if (handle < 0) {
        result = -1;
    } else {
        if (write_block(handle, 1, p.block) != BLOCK_SIZE) result = -1;
        if (dos_close(handle) != 0) result = -1;
    }
    // The default data folder is made when missing, so that the data path the System
    // Parameters screen starts from names a folder that exists.
    std::string folder = p.text[SP_DATA_PATH];
    if (!dos_directory_exists(folder)) {
        // DOS makes one folder level at a time, so "C:\ORV" comes before "C:\ORV\DATA". The result
        // is ignored because the parent may exist already.
        dos_make_directory(folder.substr(0, folder.rfind('\\')));
        dos_make_directory(folder);
    }
    apply_system_parameters(p);
    // Last, so that the screen finds the new file written and the defaults in force.
    if (g_hooks.open_screen) g_hooks.open_screen();
    return result;
}

int save_system_parameters(SystemParameters& params) {
    // params should come from read_system_parameters or default_system_parameters: a freshly made
    // one has a zero block and would store a zero creation date.
    encode_system_parameters(params, params.block);
    int result = 0;
    int handle = dos_create(SYSTEM_PARAMETERS_FILE, false, true);
    if (handle < 0) {
        result = -1;
    } else {
        if (write_block(handle, 1, params.block) != BLOCK_SIZE) result = -1;
        // A failed close counts as a failed save, as the block may not have reached the disk.
        if (dos_close(handle) != 0) result = -1;
    }
    apply_system_parameters(params);
    return result;
}

}  // namespace tw
