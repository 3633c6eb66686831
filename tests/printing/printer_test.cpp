// The printer layer's byte streams and status contract, and the port-0 sinks.
#include "printing/printer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "storage/system_parameters.h"
#include "support/temp_home.h"

namespace tw {
namespace {

std::string esc(const std::string& rest) { return "\x1b" + rest; }

class PrinterLayer : public ::testing::Test {
protected:
    void SetUp() override {
        printer_use_memory_sink();
        std::memset(report_line, 0, sizeof report_line);
        clear_printer_kind();
    }
    void TearDown() override {
        clear_printer_kind();
        system_settings.printer_type.clear();
        printer_use_memory_sink();
    }
    static std::string sent() { return printer_memory_bytes(true); }
};

TEST_F(PrinterLayer, ReportLineIsBuiltAtColumnsAndCutAtColumn78) {
    // A fresh buffer ends as 79 blanks.
    report_put(REPORT_LINE_END, "");
    EXPECT_EQ(sent(), std::string(79, ' ') + "\r\n");

    report_put(71, "Page ");
    report_put(76, "3");
    report_put(REPORT_LINE_END, "ignored");
    std::string line = std::string(71, ' ') + "Page 3" + std::string(2, ' ');
    EXPECT_EQ(sent(), line + "\r\n");

    // Text that runs past column 78 is cut; columns 79 and 80 take nothing; the buffer
    // is blank again after each line.
    report_put(75, "ABCDEFG");
    report_put(79, "X");
    report_put(80, "Y");
    report_put(0, "ab");
    report_put(1, "Z");
    report_put(81, "");
    EXPECT_EQ(sent(), "aZ" + std::string(73, ' ') + "ABCD\r\n");
    EXPECT_EQ(std::strlen(report_line), 79u);
    EXPECT_EQ(std::string(report_line), std::string(79, ' '));
}

TEST_F(PrinterLayer, ControlCodesInReportTextPrintAsSpaces) {
    // A name holding a printer reset, a form feed and a bell; letters above 127 stay.
    report_put(0,
               "A\x1b"
               "E\f\a\x7f\x81\xdb");
    report_put(REPORT_LINE_END, "");
    EXPECT_EQ(sent(), "A E   \x81\xdb" + std::string(71, ' ') + "\r\n");
}

TEST_F(PrinterLayer, ControlCodesAndText) {
    printer_put_text("A\nB");
    printer_cr();
    printer_lf();
    printer_ff();
    printer_condensed_on();
    printer_condensed_off();
    printer_reset();
    EXPECT_EQ(sent(), std::string("A\r\nB\r\n\f\x0f\x12\x1b@"));
}

TEST_F(PrinterLayer, StatusContract) {
    for (int port : {-1, 3, 200}) {
        EXPECT_EQ(printer_put_char(port, 'x'), -1) << port;
        EXPECT_EQ(printer_init(port), -1) << port;
    }
    EXPECT_EQ(sent(), "");  // nothing went to port 0
    EXPECT_EQ(printer_init(0), PRINTER_STATUS_READY);
    EXPECT_EQ(printer_put_char(0, 'x'), PRINTER_STATUS_READY);
    // Ports 1 and 2 have no printer: a time-out, and nothing reaches port 0.
    EXPECT_EQ(printer_put_char(1, 'y') & PRINTER_TIMEOUT, PRINTER_TIMEOUT);
    EXPECT_EQ(printer_init(2) & PRINTER_TIMEOUT, PRINTER_TIMEOUT);
    EXPECT_EQ(sent(), "x");

    // A printer that cannot take the bytes shows the bits the communication-log printout
    // tests (time-out, paper out).
    printer_use_memory_sink(true);
    int status = printer_init(0);
    EXPECT_NE(status & (PRINTER_TIMEOUT | PRINTER_PAPER_OUT), 0);
    EXPECT_NE(printer_put_char(0, 'z') & PRINTER_PAPER_OUT, 0);
    EXPECT_EQ(printer_end_job(), -1);  // the job lost bytes
}

TEST_F(PrinterLayer, DotStripInBothFamilies) {
    std::vector<uint8_t> strip(DOT_STRIP_COLUMNS, 0);
    strip[0] = 0x80;  // the top dot of column 0
    strip[9] = 0x01;  // the bottom dot of column 9

    print_dot_strip(strip.data());
    std::string expected = esc("K") + "\xe0\x01" + std::string(1, '\x80') + std::string(8, '\0') +
                           std::string(1, '\x01') + std::string(470, '\0') + "\r\n";
    EXPECT_EQ(sent(), expected);

    EXPECT_EQ(printer_kind_for_type("HPL"), PrinterKind::laserjet);
    EXPECT_EQ(printer_kind_for_type("hpl"), PrinterKind::dot_matrix);
    EXPECT_EQ(printer_kind_for_type(""), PrinterKind::dot_matrix);
    // The family follows the printer type of the system settings.
    system_settings.printer_type = "HPL";
    EXPECT_EQ(printer_kind(), PrinterKind::laserjet);
    print_dot_strip(strip.data());
    std::string laser;
    for (int row = 0; row < 8; ++row) {
        std::string data(60, '\0');
        if (row == 0) data[0] = '\x80';
        if (row == 7) data[1] = '\x40';  // column 9 is the second bit of byte 1
        laser += esc("&a15C") + esc("*t75R") + esc("*r1A") + esc("*b60W") + data + esc("*rB");
    }
    EXPECT_EQ(sent(), laser);
    set_printer_kind(PrinterKind::dot_matrix);  // a fixed family wins over the setting
    print_dot_strip(strip.data());
    EXPECT_EQ(sent(), expected);
}

TEST_F(PrinterLayer, EscPressedReadsOnlyWaitingKeys) {
    keyboard_clear();
    EXPECT_EQ(esc_pressed(), 0);  // nothing waiting, nothing read
    struct Case {
        BiosKey key;
        int expected;
    } cases[] = {
        {{'x', 0x2d}, 0}, {{27, 0x01}, 1}, {{0, 0x48}, 0},  // Up: an extended key
    };
    for (const Case& c : cases) {
        keyboard_push(c.key);
        EXPECT_EQ(esc_pressed(), c.expected) << int(c.key.character) << "/" << int(c.key.scan);
        EXPECT_EQ(keyboard_queued(), 0);  // consumed
    }
}

// Spool folder, file and command sinks of port 0.
class PrinterSink : public ::testing::Test {
protected:
    testing::TempHome home;
    void SetUp() override { clock_set_today({2026, 3, 5}); }
    void TearDown() override {
        printer_use_memory_sink();
        clock_use_host();
    }
    static void print(const std::string& text) {
        for (unsigned char c : text) printer_put_char(0, c);
    }
    std::vector<std::string> spool_files() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(home.file("PRINT"))) return names;
        for (auto& e : std::filesystem::directory_iterator(home.file("PRINT")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PrinterSink, SpoolFolderGetsOneFilePerJob) {
    ASSERT_EQ(printer_configure("", false, home.path()), 0);
    EXPECT_EQ(printer_end_job(), 0);  // no job yet: nothing made
    EXPECT_TRUE(spool_files().empty());

    EXPECT_EQ(printer_init(0), PRINTER_STATUS_READY);
    print("first\r\n\f");
    EXPECT_EQ(printer_init(0), PRINTER_STATUS_READY);  // a second init stays in the job
    print("more");
    EXPECT_EQ(printer_end_job(), 0);
    print("second");  // the first byte starts a job too
    EXPECT_EQ(printer_end_job(), 0);

    std::vector<std::string> expected = {"20260305-001.prn", "20260305-002.prn"};
    ASSERT_EQ(spool_files(), expected);
    EXPECT_EQ(home.read_file("PRINT/20260305-001.prn"), "first\r\n\fmore");
    EXPECT_EQ(home.read_file("PRINT/20260305-002.prn"), "second");
    EXPECT_EQ(printer_last_job_path(), home.file("PRINT/20260305-002.prn"));

    // A later run never overwrites earlier jobs.
    ASSERT_EQ(printer_configure("", false, home.path()), 0);
    print("third");
    printer_end_job();
    EXPECT_EQ(spool_files().back(), "20260305-003.prn");
    EXPECT_EQ(home.read_file("PRINT/20260305-001.prn"), "first\r\n\fmore");
}

TEST_F(PrinterSink, FileSinkAppendsAndCommandSinkPipes) {
    std::string file = home.file("out.prn");
    ASSERT_EQ(printer_configure(file, false, home.path()), 0);
    print("one");
    printer_end_job();
    print("two");
    printer_end_job();
    EXPECT_EQ(home.read_file("out.prn"), "onetwo");

    std::string piped = home.file("piped.txt");
    ASSERT_EQ(printer_configure("|cat > '" + piped + "'", false, home.path()), 0);
    EXPECT_EQ(printer_init(0), PRINTER_STATUS_READY);
    print("via command");
    EXPECT_EQ(printer_end_job(), 0);
    EXPECT_EQ(home.read_file("piped.txt"), "via command");
}

// A job that the disk does not take whole (here: a file size limit, as a full disk) is
// not left looking like a finished job.
TEST_F(PrinterSink, AFailedSpoolJobIsNotLeftAsAFinishedOne) {
    struct Case {
        rlim_t limit;
        std::vector<std::string> left;
        size_t kept;
    };
    const Case cases[] = {{0, {}, 0}, {100, {"20260305-001.part"}, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::filesystem::remove_all(home.file("PRINT"));
        ASSERT_EQ(printer_configure("", false, home.path()), 0);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &lim);
        print(std::string(10000, 'x'));
        const int ended = printer_end_job();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(ended, -1);
        EXPECT_EQ(spool_files(), c.left);
        if (!c.left.empty()) {
            EXPECT_EQ(home.read_file("PRINT/" + c.left[0]).size(), c.kept);
        }
    }
}

// The home's spool folder is never followed through a symbolic link: a PRINT that points
// elsewhere fails the job (paper out) and nothing is written where it points. A spool
// folder the user names on purpose is used as named, link or not; jobs are private.
TEST_F(PrinterSink, ALinkedSpoolFolderOfTheHomeIsRefused) {
    testing::TempHome outside;
    ASSERT_EQ(::symlink(outside.path().c_str(), home.file("PRINT").c_str()), 0);
    ASSERT_EQ(printer_configure("", false, home.path()), 0);
    EXPECT_NE(printer_init(0) & PRINTER_PAPER_OUT, 0);
    print("the portfolio");
    EXPECT_EQ(printer_end_job(), -1);
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));

    ASSERT_EQ(printer_configure(home.file("PRINT") + "/", false, home.path()), 0);
    EXPECT_EQ(printer_init(0), PRINTER_STATUS_READY);
    print("asked for");
    EXPECT_EQ(printer_end_job(), 0);
    EXPECT_EQ(outside.read_file("20260305-001.prn"), "asked for");
    const auto mode = std::filesystem::status(outside.file("20260305-001.prn")).permissions();
    EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PrinterSink, UnwritableSinksReportPaperOut) {
    // The spool folder cannot be made: its place is taken by a file.
    testing::TempHome blocked;
    blocked.write_file("PRINT", "not a folder");
    ASSERT_EQ(printer_configure("", false, blocked.path()), 0);
    EXPECT_NE(printer_init(0) & PRINTER_PAPER_OUT, 0);
    EXPECT_NE(printer_put_char(0, 'a') & PRINTER_TIMEOUT, 0);
    EXPECT_EQ(printer_end_job(), -1);

    // A file in a folder that does not exist.
    EXPECT_EQ(printer_configure(home.file("no/such/dir/out.prn"), false, home.path()), -1);
    EXPECT_NE(printer_init(0) & PRINTER_PAPER_OUT, 0);
    printer_end_job();

    // A command that takes nothing and fails: the job is reported lost, the program
    // lives on (no SIGPIPE).
    ASSERT_EQ(printer_configure("|exit 3", false, home.path()), 0);
    for (int i = 0; i < 200000; ++i) printer_put_char(0, 'x');
    EXPECT_EQ(printer_end_job(), -1);
    EXPECT_EQ(printer_configure("|   ", false, home.path()), -1);
    EXPECT_NE(printer_init(0) & PRINTER_PAPER_OUT, 0);
}

}  // namespace
}  // namespace tw
