// Include New Data Files.
#include "maintenance/include_new_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "maintenance/list_screens.h"
#include "maintenance/maintenance_screen.h"
#include "platform/ascii_case.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/comm_log.h"
#include "storage/interrupted_work.h"
#include "storage/pair_replace.h"
#include "storage/price_file.h"
#include "storage/printable_text.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/windows.h"

namespace tw {

namespace {

constexpr int FIRST_ROW = 3, LAST_ROW = 17;

// Capital letters from the start of a header text, ended by the first other character.
void capitals_only(const char* from, int width, char* to) {
    int n = 0;
    while (n < width && from[n] >= 'A' && from[n] <= 'Z') {
        to[n] = from[n];
        ++n;
    }
    to[n] = '\0';
}

SecurityRecord record_from_header(const PriceHeader& h) {
    SecurityRecord r;
    std::snprintf(r.ticker, sizeof r.ticker, "%.8s", h.ticker);
    // Header texts come from outside: their control bytes go, as in the CSV import.
    std::snprintf(r.name, sizeof r.name, "%.35s", printable_field_text(h.name).c_str());
    const char type[2] = {h.type_code, 0};
    const char options[2] = {h.options, 0};
    capitals_only(type, 1, r.type);
    capitals_only(h.market, 2, r.market);
    capitals_only(h.group, 2, r.group);
    capitals_only(options, 1, r.options);
    std::snprintf(r.status, sizeof r.status, "%.1s", printable_field_text(std::string(1, h.status)).c_str());
    std::snprintf(r.first_date, sizeof r.first_date, "%.8s", h.first_date_text);
    return r;
}

// The next row of the list area; past the last row the area scrolls up.
int next_row(int& row) {
    if (row <= LAST_ROW) return row++;
    clear_window(1, colour_scheme.screen.fg, colour_scheme.screen.bg, FIRST_ROW, 1, LAST_ROW, 78, 0);
    const char line[2] = {static_cast<char>(0xB3), 0};
    write_at(LAST_ROW, 48, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg, line);
    return LAST_ROW;
}

void show_record(int row, const SecurityRecord& r) {
    maintenance_echo(row, 1, r.ticker);
    maintenance_echo(row, 11, r.name);
    const char* codes[] = {r.type, r.market, r.group, r.options, r.status, r.first_date};
    for (int i = 0; i < 6; ++i) maintenance_echo(row, 50 + 4 * i, codes[i]);
}

void delete_pair(const std::string& base) {
    dos_delete(base + ".IDX");
    dos_delete(base + ".DAT");
}

// Reads block 1 of a file; true when it is a whole block with the price file marker.
bool read_header(const std::string& path, PriceHeader& header) {
    const int handle = dos_open(path, DosAccess::read);
    if (handle < 0) return false;
    Block block = {};
    const long got = read_block(handle, 1, block);
    dos_close(handle);
    if (got != BLOCK_SIZE) return false;
    decode_price_header(block, header);
    return header.marker_ok;
}

}  // namespace

int include_new_data_files(const std::string& data_path) {
    draw_list_screen(true);
    const ColourScheme& s = colour_scheme;
    write_at(0, 26, s.screen_box_title_fg, s.screen_box_border.bg, " Include New Data Files ");

    // The names first: the work pair is made in the same folder.
    std::vector<std::string> names;
    DosFindEntry entry;
    for (int r = dos_find_first(data_path + "*.dat", entry); r == 0; r = dos_find_next(entry))
        if (!entry.is_directory) names.push_back(entry.name);

    const std::string work = data_path + INCLUDE_WORK_LIST_NAME;
    delete_pair(work);
    if (!open_keyed_list(work)) {
        show_message(MESSAGE_LIST_NOT_OPENED);
        return -1;
    }
    int row = FIRST_ROW, listed = 0;
    bool ok = true;
    // Files that take their tickers' names: renamed once the new list is in place, with it.
    ListReplace replace;
    replace.fresh = INCLUDE_WORK_LIST_NAME;
    replace.list = SECURITY_LIST_NAME;
    replace.aside = INCLUDE_OLD_LIST_NAME;
    for (const std::string& name : names) {
        const std::string shown = printable_text(name, 24);
        PriceHeader header;
        if (!read_header(data_path + name, header)) continue;
        const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        SecurityRecord record = record_from_header(header);
        // Tickers are capitals everywhere else (typed, imported), and a key in small
        // letters could never be typed to reach its record.
        const std::string ticker = ascii_upper(record.ticker);
        if (!is_valid_ticker(ticker)) {
            append_comm_log(shown + ": the ticker of its header cannot be a file name; not listed");
            continue;
        }
        std::string key = base;
        if (ticker.compare(0, base.size(), base) != 0 || base.empty()) {
            // The file takes the name of its ticker, unless that name belongs to another file.
            key = ticker;
            const std::string target = price_file_path(data_path, ticker);
            const std::string target_name = target.substr(data_path.size());
            bool taken = false;
            for (const auto& [from, to] : replace.renames) taken = taken || to == target_name;
            if (!dos_file_exists(target) && !taken) {
                replace.renames.emplace_back(name, target_name);
            } else if (dos_host_path(target) != dos_host_path(data_path + name)) {
                append_comm_log(shown + ": " + ticker + " already has the price file " + target_name +
                                "; not listed");
                continue;
            }
        }
        if (!is_valid_ticker(key)) {
            append_comm_log(shown + ": its name is no ticker; not listed");
            continue;
        }
        std::snprintf(record.ticker, sizeof record.ticker, "%s", key.c_str());
        show_record(next_row(row), record);
        if (security_list_command_on('S', key, record) < 0) {
            ok = false;
            break;
        }
        ++listed;
    }
    close_keyed_list();
    // The new pair replaces the old list, with the renames, only when every store worked;
    // it goes in place as one (the old list or the new one, whatever stops it).
    const ReplaceResult put = ok ? replace_list_pair(data_path, replace) : ReplaceResult::unchanged;
    if (put == ReplaceResult::replaced) {
        show_notice_line("Security list made again from the price files: " +
                         count_of(listed, "security", "securities") + " listed");
        return listed;
    }
    if (put == ReplaceResult::unchanged) {
        delete_pair(work);
        show_message(MESSAGE_FILES_UNCHANGED);
        return -1;
    }
    append_comm_log(
        "Include New Data Files: the new security list could not be put in place; the next start does it");
    return -2;
}

}  // namespace tw
