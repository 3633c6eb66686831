#pragma once
// Text from outside (file names, header fields, CSV cells, codes read from files) made
// safe to show and to log: a control byte that reached a terminal, the printer or the
// communication log could move the cursor, start an escape sequence or split a line.
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// Printable ASCII only: every other byte (control bytes, DEL, bytes above 126) becomes
// "?". A text longer than `width` is cut to `width` characters, the last one "~" to show
// the cut.
std::string printable_text(std::string_view text, size_t width = std::string_view::npos);

// For text that leaves as UTF-8 (an export on standard output): printable ASCII and
// well-formed UTF-8 characters from U+00A0 on stay; control bytes, DEL, the C1 controls
// (U+0080 to U+009F) and bytes that are no UTF-8 become "?", so nothing in a stored name
// can make a terminal run an escape sequence.
std::string printable_utf8(std::string_view text);

// A fixed-width field (at most `width` bytes, ended by the first NUL) through
// printable_text.
std::string printable_field(const char* field, size_t width);

// A text field taken from an outside file (a CSV name, a header of a price file written
// elsewhere) with its control codes (0 to 31 and 127) dropped: an ESC sequence, a form
// feed or a bell in a name would otherwise reach the screen, the printer or an export.
// Code page 437 letters and graphics (128 to 255) stay.
std::string printable_field_text(const std::string& text);

}  // namespace tw
