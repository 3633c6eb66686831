#pragma once
// The printer layer that every printout goes through: bytes and text to printer port 0,
// the control codes the reports and the chart use, the 79-character report line, the
// Esc test that printing loops run between items, and one 8-dot strip of a chart image
// for the two printer families.
//
// Status results are the printer BIOS status byte (see platform/printer_port.h), passed
// back as they come: the layer adds no time-out or retry and never acts on them.
#include <cstdint>
#include <string_view>

namespace tw {

constexpr int REPORT_LINE_WIDTH = 79;
// Column that ends a report line: report_put(REPORT_LINE_END, "").
constexpr int REPORT_LINE_END = 81;
// Column bytes of one chart strip.
constexpr int DOT_STRIP_COLUMNS = 480;

enum class PrinterKind { dot_matrix, laserjet };

// The report line: 79 characters and a NUL; all zero at program start, then 79 spaces
// between lines.
extern char report_line[REPORT_LINE_WIDTH + 1];

// LaserJet for the printer type text "HPL", dot-matrix for any other.
PrinterKind printer_kind_for_type(std::string_view printer_type);
// The family print_dot_strip encodes for: that of the printer type in the system
// settings, unless set_printer_kind has fixed one (tests, previews).
PrinterKind printer_kind();
void set_printer_kind(PrinterKind kind);
// Back to the family of the system settings.
void clear_printer_kind();

// Sends a byte to a port: the status byte, or -1 for a port outside 0 to 2 (nothing sent).
int printer_put_char(int port, int byte);
// Initialises a port: the status byte, or -1 for a port outside 0 to 2.
int printer_init(int port);
// Sends the characters of a NUL-terminated text to port 0; a newline (10) goes out as
// carriage return then line feed.
void printer_put_text(const char* text);
void printer_cr();             // 13
void printer_lf();             // 10
void printer_ff();             // 12, form feed
void printer_esc();            // 27; the caller sends the rest of the sequence
void printer_condensed_on();   // 15, SI
void printer_condensed_off();  // 18, DC2
void printer_reset();          // ESC "@"

// 1 when a key is waiting and it is Esc (the key is consumed); 0 for any other waiting
// key (consumed too) and, without reading, when no key is waiting.
int esc_pressed();

// Places text at a column of the report line (characters past column 78 are dropped;
// control codes become spaces).
// A column above 80 prints the line (79 characters, CR, LF) and starts a fresh one; the
// text is then not used.
void report_put(int column, const char* text);

// Sends one strip of DOT_STRIP_COLUMNS column bytes (top dot in the most significant
// bit) in the encoding of printer_kind().
void print_dot_strip(const uint8_t* columns);

}  // namespace tw
