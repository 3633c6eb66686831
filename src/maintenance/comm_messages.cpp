// Display Communication Messages: the communication log "COMM.ER" listed, printed and deleted.
#include "maintenance/comm_messages.h"

#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Characters of a log piece shown on one row of the list window (columns 4 to 77).
constexpr size_t SHOWN_WIDTH = 74;

// The log as pieces of at most 78 characters (79 read, less the line break), each with
// its line break removed: a longer line is split into several pieces. Only a real line
// break is removed, so no character of a long line (or of a last line without a break)
// is lost.
struct LogReader {
    int handle = -1;
    std::vector<char> bytes;
    size_t next = 0;

    bool open() {
        handle = dos_open(COMM_LOG_FILE, DosAccess::read, true);
        if (handle < 0) return false;
        char buffer[4096];
        for (;;) {
            const long n = dos_read(handle, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return true;
    }
    void close() {
        if (handle >= 0) dos_close(handle);
        handle = -1;
    }
    // The next piece; false at the end.
    bool piece(std::string& out) {
        if (next >= bytes.size()) return false;
        out.clear();
        while (next < bytes.size() && out.size() < static_cast<size_t>(COMM_LOG_PIECE - 1)) {
            const char c = bytes[next++];
            if (c == '\n') return true;
            if (c == '\r') continue;
            out += c;
        }
        // A full piece: its line break, when it comes right after, belongs to it.
        if (next < bytes.size() && bytes[next] == '\n') ++next;
        return true;
    }
};

int wait_key() {
    int code = 0;
    const int extended = read_key(code);
    return extended ? -code : code;
}

void make_question(FieldSpec& f, int help) {
    f.row = 22;
    f.column = 40;
    f.width = 2;
    f.type = FIELD_CHOICE;
    f.allowed = "YN";
    f.help = static_cast<int16_t>(help);
    f.prompt = "Enter (Y)es or (N)o, F1 for help, or ESCape to exit.";
}

// Edits a question with the initial "Y": false when the edit ended with Esc.
bool ask(FieldSpec& f, const char* question, bool& yes) {
    const ColourScheme& s = colour_scheme;
    write_at(22, 4, s.screen.fg, s.screen.bg, question);
    std::strcpy(f.initial, "Y");
    int key = 0;
    const int extended = edit_field(f, key);
    if (!extended && key == KEY_ESC) return false;
    yes = f.result[0] == 'Y' || f.result[0] == 'y';
    return true;
}

}  // namespace

void comm_report_header(int page) {
    char text[32];
    report_put(32, "ORV Trendwright");
    report_put(70, "Page ");
    std::snprintf(text, sizeof text, "%d", page);
    report_put(75, text);
    report_put(REPORT_LINE_END, "");
    report_put(22, "Communications Error Message Report");
    time_text(text, TIME_LAYOUT_HMS);
    report_put(70, text);
    report_put(REPORT_LINE_END, "");
    today_text(text, DATE_LAYOUT_NUMERIC);
    report_put(35, text);
    report_put(REPORT_LINE_END, "");
    report_put(REPORT_LINE_END, "");
}

void print_comm_log() {
    LogReader log;
    if (!log.open()) return;
    const int status = printer_port_status(0);
    // Time-out, bit 04, I/O error or paper out: the log is not printed.
    if (status < 0 || (status & (PRINTER_TIMEOUT | 0x04 | PRINTER_IO_ERROR | PRINTER_PAPER_OUT)) != 0) {
        log.close();
        return;
    }
    int page = 1;
    comm_report_header(page);
    int counter = 5;
    std::string line;
    while (log.piece(line)) {
        if (esc_pressed()) break;
        if (counter > 50) {
            printer_ff();
            comm_report_header(++page);
            counter = 5;
        }
        report_put(1, line.c_str());
        report_put(REPORT_LINE_END, "");
        ++counter;
    }
    printer_ff();
    log.close();
}

void display_communication_messages() {
    const ColourScheme& s = colour_scheme;
    FieldSpec fields[2];
    make_question(fields[0], COMM_PRINT_HELP);
    make_question(fields[1], COMM_DELETE_HELP);
    allocate_fields(fields, 2);

    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(1, 23, 0, 79, 3, s.screen.fg, s.screen.bg, s.screen_box_title_fg, " Messages ");
    draw_separator(21, 0, 79, s.screen.fg, s.screen.bg);

    LogReader log;
    const bool opened = log.open();
    bool cancelled = false;
    if (opened) {
        int row = 2;
        long shown = 0;
        std::string line;
        // A piece wider than the window (columns 4 to 77) goes on as many rows as it
        // needs; each row counts toward the page stop.
        while (!cancelled && log.piece(line)) {
            for (size_t at = 0; !cancelled; at += SHOWN_WIDTH) {
                if (row > 19) {
                    clear_window(1, s.screen.fg, s.screen.bg, 2, 2, 20, 77, 0);
                    row = 19;
                }
                write_at(row, 4, s.field_display.fg, s.field_display.bg, line.substr(at, SHOWN_WIDTH).c_str());
                ++row;
                if (++shown % 18 == 0) {
                    write_at(20, 4, s.message_text.fg, s.field_display.bg,
                             "Press any key to continue or ESCape to exit");
                    const int key = wait_key();
                    blank_cells(20, 4, 50);
                    if (key == KEY_ESC) cancelled = true;
                }
                if (at + SHOWN_WIDTH >= line.size()) break;
            }
        }
        log.close();
    }
    write_at(20, 4, s.message_text.fg, s.field_display.bg,
             cancelled ? "List cancelled, press any key." : "List complete, press any key.");
    const int key = wait_key();

    if (key != KEY_ESC && opened) {
        bool yes = false;
        if (ask(fields[0], "Would you like to Print this file?", yes)) {
            if (yes) {
                blank_cells(20, 2, 70);
                write_at(20, 2, s.screen.fg + 16, s.screen.bg, "Printing . . .");
                print_comm_log();
                blank_cells(20, 2, 70);
            }
            if (ask(fields[1], "Would you like to Delete this file?", yes) && yes) {
                dos_delete(COMM_LOG_FILE);
            }
        }
    }
    release_fields(fields, 2);
}

}  // namespace tw
