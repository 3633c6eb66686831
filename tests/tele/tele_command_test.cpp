// The command text of the hand-over as tele.exe reads it: its fields, the texts it
// refuses, and the credentials taken from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tele/tele.h"

namespace tw {
namespace {

// Parsing leaves the quoted text as it stands in the command; take_tele_credentials then settles
// the final value, so the two calls must come in this order.
TEST(TeleCommand, CredentialsComeFromTheEnvironmentAndTravelNoFurther) {
    struct Case {
        const char* text;
        const char* environment;  // nullptr: not set
        const char* credentials;
    };
    // The last row sets the variable although its text does not ask for it: the typed text wins,
    // and the variable must be gone all the same.
    const Case cases[] = {
        {"DS 2 3 A 5 0 1200 C:\\D\\ \"$TW_CREDENTIALS\"", "USER01 S3CRET CC", "USER01 S3CRET CC"},
        {"DS 2 3 A 5 0 1200 C:\\D\\ \"$TW_CREDENTIALS\"", nullptr, ""},
        {"DS 2 3 A 5 0 1200 C:\\D\\ \"typed by hand\"", "USER01 S3CRET CC", "typed by hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A null row sets nothing and clears nothing, so the second row gets its empty result only
        // because the first row's call removed the variable.
        if (c.environment) ::setenv("TW_CREDENTIALS", c.environment, 1);
        TeleCommand command;
        ASSERT_EQ(parse_tele_command(c.text, command), 0);
        take_tele_credentials(command);
        EXPECT_EQ(command.credentials, c.credentials);
        EXPECT_EQ(std::getenv("TW_CREDENTIALS"), nullptr);
    }
}

TEST(TeleCommand, TheHandOverTextAndItsRefusals) {
    TeleCommand c;
    // The phone field may hold a space: 555 0100 is one field, with port 0 and baud 1200 after it.
    ASSERT_EQ(parse_tele_command("DS 2 3 A 555 0100 0 1200 C:\\ORV\\DATA\\ \"CSV pass 01\"", c), 0);
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(c.video_mode, 3);
    EXPECT_EQ(c.network, 'A');
    EXPECT_EQ(c.phone, "555 0100");
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.baud, 1200);
    EXPECT_EQ(c.data_path, "C:\\ORV\\DATA\\");
    EXPECT_EQ(c.credentials, "CSV pass 01");
    // The empty settings of Other Services.
    ASSERT_EQ(parse_tele_command("DS 6 7 B  -1 0 C:\\ORV\\DATA\\ \"  \"", c), 0);
    // The same c is parsed into again, so an empty phone has to replace the 555 0100 of the first
    // text. The two blanks between the quotes are kept, not trimmed.
    EXPECT_EQ(c.phone, "");
    EXPECT_EQ(c.port, -1);
    EXPECT_EQ(c.credentials, "  ");

    // Most rows spoil one thing in an otherwise acceptable text: a missing field, item 9 or -2, a
    // step to the parent folder with either slash, a path without its closing backslash, x as the
    // port, or a quote inside the quotes.
    const char* refused[] = {
        "",
        "DS",
        "DS 2 3 A 5 0 1200 C:\\ORV\\DATA\\",
        "XX 2 3 A 5 0 1200 C:\\D\\ \"a\"",
        "DS 9 3 A 5 0 1200 C:\\D\\ \"a\"",
        "DS 2 3 A 5 0 1200 C:\\..\\..\\ \"a\"",
        "DS 2 3 A 5 0 1200 C:\\D\\..\\..\\X\\ \"a\"",
        "DS 2 3 A 5 0 1200 C:\\D/../\\ \"a\"",
        "DS 2 3 A 5 0 1200 C:\\D \"a\"",
        "DS 2 3 A 5 x 1200 C:\\D\\ \"a\"",
        "DS 2 3 A 5 0 1200 C:\\D\\ \"a\"b\"",
        "DS -2 3 A 5 0 1200 C:\\D\\ \"a\"",
    };
    for (const char* text : refused) {
        TeleCommand r;
        EXPECT_EQ(parse_tele_command(text, r), -1) << text;
    }
}

}  // namespace
}  // namespace tw
