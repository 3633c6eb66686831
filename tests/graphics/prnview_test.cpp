// Printer streams through the prnview interpreter, and the prnview program on spool jobs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/printer.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "prnview/prn_interpreter.h"
#include "support/temp_home.h"

namespace tw {
namespace {

using prnview::Document;

Document run(const std::string& bytes) {
    return prnview::interpret(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string pages_text(const Document& doc) {
    std::string out;
    for (const auto& page : doc.pages) out += prnview::page_text(page) + "<FF>\n";
    return out;
}

TEST(PrnInterpreter, TextLinesAndPages) {
    struct Case { const char* name; std::string stream; std::string text; };
    const Case cases[] = {
        {"lines", "\x1b@  ab\r\n\r\ncd", "  ab\ncd\n<FF>\n"},
        // A form feed ends a page even when nothing is on it; a trailing form feed does
        // not start another one.
        {"pages", "one\r\n\fheading\r\n\f", "one\n<FF>\nheading\n<FF>\n"},
        {"blank page", "\f\f", "<FF>\n<FF>\n"},
        {"cr overprint", "abc\rX", "Xbc\n<FF>\n"},
        {"truncated escapes", "ok\x1b", "ok\n<FF>\n"},
        {"cut pcl", "ok\x1b&l6", "ok\n<FF>\n"},
        {"huge bit image", "ok\x1bK\xff\xff" "ab", "ok\n<FF>\n"},
        {"huge raster", "ok\r\n\x1b*b99999999999W\x01\x02", "ok\n<FF>\n"},
        {"not pcl", "\x1b&\x01x", "x\n<FF>\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pages_text(run(c.stream)), c.text) << c.name;

    // Condensed text is 17.1 to the inch, so 79 condensed characters fit in 4.6 inches.
    Document doc = run("\x0f" "abc\x12" "de");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].text.size(), 2u);
    EXPECT_NEAR(doc.pages[0].text[0].pitch, 72 / 17.125, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].x, prnview::LEFT_MARGIN + 3 * 72 / 17.125, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].pitch, 7.2, 1e-9);

    // LaserJet label positions: top margin of 2 lines at 6 lines per inch, row 4, then a
    // half line feed; "&l68fl2E" holds an empty value (0) for its second parameter.
    doc = run("\x1b" "E" "\x1b&l68fl2E\x1b&l6D\x1b&a0C\x1b&a4R" "Jan" "\x1b=" "\r" "Feb");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].text.size(), 2u);
    EXPECT_EQ(doc.pages[0].text[0].utf8, "Jan");
    EXPECT_NEAR(doc.pages[0].text[0].x, prnview::LEFT_MARGIN, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[0].y, 24 + 4 * 12, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].y, 24 + 4 * 12 + 6, 1e-9);
    // A reset ejects a sheet with something on it, and only then.
    EXPECT_EQ(run("\x1b" "Eab\x1b" "E\x1b" "Ecd").pages.size(), 2u);

    // A page without form feeds runs over onto a new sheet.
    std::string long_stream;
    for (int i = 0; i < 70; ++i) long_stream += "line\r\n";
    EXPECT_EQ(run(long_stream).pages.size(), 2u);
    // A sheet filled to its last line and then fed out is one sheet, not one and a blank.
    std::string full_sheet;
    for (int i = 0; i < 64; ++i) full_sheet += "line\r\n";
    EXPECT_EQ(run(full_sheet + "\f").pages.size(), 1u);
    doc = run(full_sheet + "next\r\n\f");
    ASSERT_EQ(doc.pages.size(), 2u);
    ASSERT_EQ(doc.pages[1].text.size(), 1u);
    EXPECT_EQ(doc.pages[1].text[0].utf8, "next");
    EXPECT_NEAR(doc.pages[1].text[0].y, prnview::TOP_MARGIN, 1e-9);
}

class StripStreams : public ::testing::Test {
protected:
    void SetUp() override { printer_use_memory_sink(); }
    void TearDown() override {
        clear_printer_kind();
        printer_use_memory_sink();
    }
};

TEST_F(StripStreams, BothFamiliesDrawTheSameDots) {
    std::vector<uint8_t> strip(DOT_STRIP_COLUMNS, 0);
    strip[0] = 0x80;    // top of column 0
    strip[479] = 0x01;  // bottom of column 479
    for (PrinterKind kind : {PrinterKind::dot_matrix, PrinterKind::laserjet}) {
        set_printer_kind(kind);
        printer_memory_bytes(true);
        if (kind == PrinterKind::laserjet) {
            printer_esc();
            printer_put_text("E");
        } else {
            printer_condensed_on();
            printer_esc();
            printer_put_text("1");
        }
        print_dot_strip(strip.data());
        print_dot_strip(strip.data());
        Document doc = run(printer_memory_bytes(true));
        ASSERT_EQ(doc.pages.size(), 1u);
        const auto& images = doc.pages[0].images;
        ASSERT_FALSE(images.empty());
        const prnview::Bitmap& b = images[0];
        EXPECT_EQ(b.width, 480);
        int dots = 0;
        for (uint8_t d : b.dots) dots += d;
        if (kind == PrinterKind::laserjet) {
            // Sixteen raster rows at 75 dots per inch join into one block.
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(b.height, 16);
            EXPECT_NEAR(b.dot_width, 72.0 / 75, 1e-9);
            EXPECT_EQ(dots, 4);
        } else {
            // Strips 7/72 inch apart overlap by one dot row: two blocks.
            ASSERT_EQ(images.size(), 2u);
            EXPECT_EQ(b.height, 8);
            EXPECT_NEAR(images[1].y - b.y, 7.0, 1e-9);
            EXPECT_EQ(dots, 2);
        }
        EXPECT_EQ(b.dots[0], 1);
        EXPECT_EQ(b.dots[7 * 480 + 479], 1);
    }
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// pdftotext -layout of a PDF, or empty when it cannot run.
std::string pdf_text(const std::string& pdf) {
    std::string txt = pdf + ".txt";
    std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return read_all(txt);
}

TEST(PrnviewProgram, SpoolJobBecomesPdfWithTheReportText) {
    testing::TempHome home;
    clock_set_today({2026, 12, 22});
    dos_set_program_folder(TW_BUILD_DIR);
    ASSERT_EQ(printer_configure("", true, home.path()), 0);
    std::memset(report_line, 0, sizeof report_line);
    printer_init(0);
    printer_reset();
    report_put(32, "ORV Trendwright");
    report_put(REPORT_LINE_END, "");
    report_put(30, "Master Security List");
    report_put(71, "Page ");
    report_put(76, "1");
    report_put(REPORT_LINE_END, "");
    printer_ff();
    report_put(71, "Page ");
    report_put(76, "2");
    report_put(REPORT_LINE_END, "");
    printer_ff();
    ASSERT_EQ(printer_end_job(), 0);
    printer_use_memory_sink();
    clock_use_host();

    std::string job = home.file("PRINT/20261222-001.prn");
    std::string pdf = home.file("PRINT/20261222-001.pdf");
    ASSERT_TRUE(std::filesystem::exists(job));
    ASSERT_TRUE(std::filesystem::exists(pdf)) << "prnview did not render the job";
    EXPECT_EQ(read_all(pdf).substr(0, 5), "%PDF-");
    std::string text = pdf_text(pdf);
    if (text.empty()) GTEST_SKIP() << "pdftotext not available";
    EXPECT_NE(text.find("ORV Trendwright"), std::string::npos) << text;
    EXPECT_NE(text.find("Master Security List"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    size_t ff = text.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_NE(text.find("Page 2", ff), std::string::npos) << "page 2 is a page of its own";

    // PNG pages, one per page.
    std::string png = home.file("pages.png");
    std::string command = std::string(TW_BUILD_DIR) + "/prnview '" + job + "' -o '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(home.file("pages-001.png")));
    EXPECT_TRUE(std::filesystem::exists(home.file("pages-002.png")));
    EXPECT_FALSE(std::filesystem::exists(home.file("pages-003.png")));
}

}  // namespace
}  // namespace tw
