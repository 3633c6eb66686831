// The printer layer over printer port 0.
#include "printing/printer.h"

#include <cstring>

#include "platform/printer_port.h"
#include "storage/system_parameters.h"
#include "tui/screen.h"

namespace tw {

// Sends bytes, control codes and chart strips to printer port 0 and gathers report text in one
// shared line buffer. report_put fills that buffer at the given columns, and a column above 80
// sends it and blanks it for the next line. The output goes through send, which drops the status
// byte. print_dot_strip picks one of two encoders by printer_kind, which follows the system
// settings unless a kind has been fixed.
char report_line[REPORT_LINE_WIDTH + 1] = {};

namespace {

bool g_kind_fixed = false;
PrinterKind g_kind = PrinterKind::dot_matrix;

void send(int byte) { printer_put_char(0, byte); }

void send_text(const char* text) {
    for (; *text; ++text) send(static_cast<unsigned char>(*text));
}

void fresh_report_line() {
    std::memset(report_line, ' ', REPORT_LINE_WIDTH);
    report_line[REPORT_LINE_WIDTH] = '\0';
}

// Turns the strip on its side: each input byte is a column of 8 dots, but the raster commands take
// rows. For each row, one bit from each of 8 neighbouring columns is packed into a byte, leftmost
// column highest, so 480 columns give 60 bytes, the count announced by "*b60W".
void laserjet_strip(const uint8_t* columns) {
    for (int row = 0; row < 8; ++row) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> row);
        printer_esc();
        send_text("&a15C");
        printer_esc();
        send_text("*t75R");
        printer_esc();
        send_text("*r1A");
        printer_esc();
        send_text("*b60W");
        for (int byte = 0; byte < DOT_STRIP_COLUMNS / 8; ++byte) {
            int packed = 0;
            for (int i = 0; i < 8; ++i)
                if (columns[byte * 8 + i] & bit) packed |= 0x80 >> i;
            send(packed);
        }
        printer_esc();
        send_text("*rB");
    }
}

void dot_matrix_strip(const uint8_t* columns) {
    printer_esc();
    send('K');
    // The count goes low byte first: 480 is 224 + 1 * 256, so 224 and then 1 are sent.
    send(DOT_STRIP_COLUMNS % 256);
    send(DOT_STRIP_COLUMNS / 256);
    for (int i = 0; i < DOT_STRIP_COLUMNS; ++i) send(columns[i]);
    printer_cr();
    printer_lf();
}

}  // namespace

PrinterKind printer_kind_for_type(std::string_view printer_type) {
    return printer_type == "HPL" ? PrinterKind::laserjet : PrinterKind::dot_matrix;
}

PrinterKind printer_kind() { return g_kind_fixed ? g_kind : printer_kind_for_type(system_settings.printer_type); }

void set_printer_kind(PrinterKind kind) {
    g_kind = kind;
    g_kind_fixed = true;
}

void clear_printer_kind() { g_kind_fixed = false; }

int printer_put_char(int port, int byte) {
    if (port < 0 || port > 2) return -1;
    return printer_port_write(port, static_cast<uint8_t>(byte));
}

int printer_init(int port) {
    if (port < 0 || port > 2) return -1;
    return printer_port_init(port);
}

void printer_put_text(const char* text) {
    for (; *text; ++text) {
        if (*text == '\n') {
            printer_cr();
            printer_lf();
        } else {
            send(static_cast<unsigned char>(*text));
        }
    }
}

void printer_cr() { send(13); }
void printer_lf() { send(10); }
void printer_ff() { send(12); }
void printer_esc() { send(27); }
void printer_condensed_on() { send(15); }
void printer_condensed_off() { send(18); }
void printer_reset() {
    printer_esc();
    send('@');
}

int esc_pressed() {
    if (!key_waiting()) return 0;
    int code = 0;
    int extended = read_key(code);
    return extended == 0 && code == KEY_ESC ? 1 : 0;
}

void report_put(int column, const char* text) {
    // The all-zero line of program start needs its spaces first; a text placed further right would
    // otherwise stay behind a NUL and not print.
    if (report_line[0] == '\0') fresh_report_line();
    if (column > 80) {
        printer_put_text(report_line);
        printer_cr();
        printer_lf();
        fresh_report_line();
        return;
    }
    if (column < 0 || text == nullptr) return;
    // A control code in a text (a name from a file written elsewhere) would drive the
    // printer: it is printed as a space.
    for (int i = column; *text && i < REPORT_LINE_WIDTH; ++i, ++text) {
        // As unsigned, characters above 127 are not taken for negative values below 32.
        const unsigned char c = static_cast<unsigned char>(*text);
        report_line[i] = c < 32 || c == 127 ? ' ' : *text;
    }
}

void print_dot_strip(const uint8_t* columns) {
    if (printer_kind() == PrinterKind::laserjet) laserjet_strip(columns);
    else dot_matrix_strip(columns);
}

}  // namespace tw
