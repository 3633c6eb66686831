// Display Communication Messages on the headless screen, and the printed log.
#include <gtest/gtest.h>

#include "maintenance/comm_messages.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "support/temp_home.h"
#include "tui/colours.h"

namespace tw {
namespace {

struct CommScreen : ::testing::Test {
    testing::TempHome home;
    void start(const std::string& keys) {
        PlatformOptions options;
        options.backend = "headless";
        options.keys = keys;
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        clock_set_today({2026, 12, 22});
        clock_set_time({14, 5, 9, 0});
        reset_colours();
        printer_use_memory_sink();
    }
    void TearDown() override {
        platform_stop();
        clock_use_host();
    }
    void write_log(int lines) {
        std::string text;
        for (int i = 1; i <= lines; ++i) text += "message " + std::to_string(i) + "\r\n";
        home.write_file("COMM.ER", text);
    }
    std::string row(int r) {
        const std::string screen = platform_screen_text();
        size_t start = 0;
        for (int i = 0; i < r && start != std::string::npos; ++i) start = screen.find('\n', start) + 1;
        return screen.substr(start, screen.find('\n', start) - start);
    }
};

TEST_F(CommScreen, FortyLinesStopTwiceThenPrintAndDelete) {
    write_log(40);
    // Two page stops, the last prompt, "Y" to print, "Y" to delete.
    start("xx<Enter>YY");
    display_communication_messages();
    EXPECT_FALSE(home.exists("COMM.ER"));
    const std::string printed = printer_memory_bytes(true);
    EXPECT_NE(printed.find("Communications Error Message Report"), std::string::npos);
    EXPECT_NE(printed.find(" message 1 "), std::string::npos);
    EXPECT_NE(printed.find(" message 40 "), std::string::npos);
    EXPECT_EQ(printed.back(), '\f');
    // The last rows shown: lines 23 to 40 scrolled up into rows 2 to 19.
    EXPECT_NE(row(19).find("message 40"), std::string::npos) << row(19);
    EXPECT_NE(row(2).find("message 23"), std::string::npos) << row(2);
    // "Printing . . ." was blanked again after the print.
    EXPECT_EQ(row(20).find_first_not_of(" \u2502"), std::string::npos) << row(20);
}

TEST_F(CommScreen, EscAtTheFirstStopCancelsAndAsksNothing) {
    write_log(40);
    start("<Esc><Esc>");
    display_communication_messages();
    EXPECT_NE(row(20).find("List cancelled, press any key."), std::string::npos) << row(20);
    EXPECT_NE(row(19).find("message 18"), std::string::npos);
    EXPECT_TRUE(home.exists("COMM.ER"));
    EXPECT_TRUE(printer_memory_bytes(true).empty());
}

TEST_F(CommScreen, NoPrintKeepsTheFileOnN) {
    write_log(3);
    start("xNN");  // a typed letter fills the field and ends the edit
    display_communication_messages();
    EXPECT_TRUE(home.exists("COMM.ER"));
    EXPECT_TRUE(printer_memory_bytes(true).empty());
    EXPECT_NE(row(2).find("message 1"), std::string::npos);
    EXPECT_NE(row(4).find("message 3"), std::string::npos);
}

TEST_F(CommScreen, MissingLogListsNothingAndAsksNothing) {
    start("x");
    display_communication_messages();
    EXPECT_NE(row(20).find("List complete, press any key."), std::string::npos);
    EXPECT_EQ(row(22).find("Would you like"), std::string::npos);
}

// A line longer than the window goes on the next rows; the frame stays whole.
TEST_F(CommScreen, LongLineWrapsInsideTheWindow) {
    start("<Esc>");
    home.write_file("COMM.ER", "short\r\n" + std::string(100, 'z') + "\r\n");
    display_communication_messages();
    auto framed = [](const std::string& inside) {
        return "\u2502" + inside + std::string(78 - inside.size(), ' ') + "\u2502";
    };
    EXPECT_EQ(row(2), framed("   short"));
    EXPECT_EQ(row(3), framed("   " + std::string(74, 'z')));  // 78 of the piece: 74, then 4
    EXPECT_EQ(row(4), framed("   zzzz"));
    EXPECT_EQ(row(5), framed("   " + std::string(22, 'z')));
    EXPECT_EQ(row(6), framed(""));
}

TEST_F(CommScreen, PrintedPagesAndLongLines) {
    start("");
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += std::string(100, 'z') + "\r\n";
    home.write_file("COMM.ER", text);
    print_comm_log();
    const std::string out = printer_memory_bytes(true);
    // Page 1 holds lines 1 to 46; page 2 starts with its header, then line 47.
    const size_t ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    const size_t line46 = out.find(" line 46 "), line47 = out.find(" line 47 ");
    EXPECT_LT(line46, ff);
    EXPECT_GT(line47, out.find("Page 2"));
    EXPECT_GT(out.find("Page 2"), ff);
    EXPECT_NE(out.find("14:05:09"), std::string::npos);
    EXPECT_NE(out.find("12/22/26"), std::string::npos);
    // Every printed line is 79 characters and CR LF.
    EXPECT_EQ(out.substr(line46 - 2, 2), "\r\n");
    EXPECT_EQ(out.substr(line46 + 79, 2), "\r\n");
    // The long line: 78 characters, then the other 22, nothing lost.
    EXPECT_NE(out.find(" " + std::string(78, 'z') + "\r\n " + std::string(22, 'z') + " "), std::string::npos);

    // A printer out of paper prints nothing.
    printer_use_memory_sink(true);
    print_comm_log();
    EXPECT_TRUE(printer_memory_bytes(true).empty());
}

}  // namespace
}  // namespace tw
