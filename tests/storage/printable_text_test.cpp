// The one filter for text from outside: what stays, what becomes "?", where a cut shows.
#include "storage/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

TEST(PrintableText, ControlBytesNeverPass) {
    struct Case {
        std::string text;
        size_t width;
        const char* ascii;  // printable_text
        const char* utf8;   // printable_utf8 (no width)
    };
    const Case cases[] = {
        {"IBM.CSV", 24, "IBM.CSV", "IBM.CSV"},
        {"A\x1b]52;c;aGk=\x07"
         "B",
         24, "A?]52;c;aGk=?B", "A?]52;c;aGk=?B"},
        {"line\r\nbreak\x7f", 24, "line??break?", "line??break?"},
        {"LONGNAME.CSV", 8, "LONGNAM~", "LONGNAME.CSV"},
        {"", 8, "", ""},
        // UTF-8 letters stay in an export, C1 controls (U+009B is CSI) and lone or
        // overlong bytes do not; the ASCII form shows each byte as "?".
        {"Soci\xc3\xa9t\xc3\xa9", 24, "Soci??t??", "Soci\xc3\xa9t\xc3\xa9"},
        {"a\xc2\x9b"
         "2Jb",
         24, "a??2Jb", "a??2Jb"},
        {"\x9b"
         "31m",
         24, "?31m", "?31m"},
        {"\xc0\x9b\xe2\x82", 24, "????", "????"},
        {"\xef\xbf\xbd\xf0\x9f\x93\x88", 24, "???????", "\xef\xbf\xbd\xf0\x9f\x93\x88"},
        {"\xed\xa0\x80", 24, "???", "???"},  // a surrogate is no character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable_text(c.text, c.width), c.ascii) << c.text;
        EXPECT_EQ(printable_utf8(c.text), c.utf8) << c.text;
    }
}

TEST(PrintableText, FieldsEndAtTheirNulOrTheirWidth) {
    const char code[6] = {'A', '\x1b', 'C', '\0', 'X', 'Y'};
    EXPECT_EQ(printable_field(code, 5), "A?C");
    const char full[4] = {'1', '2', '3', '4'};  // no NUL inside the field
    EXPECT_EQ(printable_field(full, 4), "1234");
    EXPECT_EQ(printable_field_text("Na\x1bme\x7f \x82t\xe9"), "Name \x82t\xe9");
}

}  // namespace
}  // namespace tw
