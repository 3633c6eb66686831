#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tw {
namespace {

TEST(AsciiCase, OnlyTheLettersAToZChange) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"ibm", "IBM"},
        {"brk-b", "BRK-B"},
        {"Mixed Case 123", "MIXED CASE 123"},
        {"`az{", "`AZ{"},  // the neighbours of a and z stay
        {"@AZ[", "@AZ["},
        {"\x82t\xe9", "\x82T\xe9"},  // code page 437 and Latin-1 letters stay
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii_upper(c.in), c.out) << c.in;
    static_assert(ascii_upper('q') == 'Q' && ascii_upper('Q') == 'Q' && ascii_upper('5') == '5');
}

TEST(AsciiCase, TheHostLocaleChangesNothing) {
    // A locale whose upper case reaches past ASCII, where the host has one.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const bool latin = std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr ||
                       std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    EXPECT_EQ(ascii_upper("caf\xe9"), "CAF\xe9") << (latin ? "" : "(in the C locale)");
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace tw
