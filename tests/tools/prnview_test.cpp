// Printer streams through the prnview interpreter, the pictures of its pages (report text
// and chart dots where the printer puts them), and the prnview program on spool jobs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "graphics/chart_streams.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "prnview/prn_interpreter.h"
#include "prnview/prn_render.h"
#include "support/golden_file.h"
#include "support/required_tool.h"
#include "support/rgb_png.h"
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
    struct Case {
        const char* name;
        std::string stream;
        std::string text;
    };
    const Case cases[] = {
        {"lines", "\x1b@  ab\r\n\r\ncd", "  ab\ncd\n<FF>\n"},
        // A form feed ends a page even when nothing is on it; a trailing form feed does
        // not start another one.
        {"pages", "one\r\n\fheading\r\n\f", "one\n<FF>\nheading\n<FF>\n"},
        {"blank page", "\f\f", "<FF>\n<FF>\n"},
        {"cr overprint", "abc\rX", "Xbc\n<FF>\n"},
        {"truncated escapes", "ok\x1b", "ok\n<FF>\n"},
        {"cut pcl", "ok\x1b&l6", "ok\n<FF>\n"},
        {"huge bit image",
         "ok\x1bK\xff\xff"
         "ab",
         "ok\n<FF>\n"},
        {"huge raster", "ok\r\n\x1b*b99999999999W\x01\x02", "ok\n<FF>\n"},
        {"not pcl", "\x1b&\x01x", "x\n<FF>\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pages_text(run(c.stream)), c.text) << c.name;

    // Condensed text is 17.1 to the inch, so 79 condensed characters fit in 4.6 inches.
    Document doc = run(
        "\x0f"
        "abc\x12"
        "de");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].text.size(), 2u);
    EXPECT_NEAR(doc.pages[0].text[0].pitch, 72 / 17.125, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].x, prnview::LEFT_MARGIN + 3 * 72 / 17.125, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].pitch, 7.2, 1e-9);

    // LaserJet label positions: top margin of 2 lines at 6 lines per inch, row 4, then a
    // half line feed; "&l68fl2E" holds an empty value (0) for its second parameter.
    doc = run(
        "\x1b"
        "E"
        "\x1b&l68fl2E\x1b&l6D\x1b&a0C\x1b&a4R"
        "Jan"
        "\x1b="
        "\r"
        "Feb");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].text.size(), 2u);
    EXPECT_EQ(doc.pages[0].text[0].utf8, "Jan");
    EXPECT_NEAR(doc.pages[0].text[0].x, prnview::LEFT_MARGIN, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[0].y, 24 + 4 * 12, 1e-9);
    EXPECT_NEAR(doc.pages[0].text[1].y, 24 + 4 * 12 + 6, 1e-9);
    // A reset ejects a sheet with something on it, and only then.
    EXPECT_EQ(run("\x1b"
                  "Eab\x1b"
                  "E\x1b"
                  "Ecd")
                  .pages.size(),
              2u);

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
    TW_REQUIRE_TOOL(testing::have_program("pdftotext"), "pdftotext is not installed");
    std::string text = pdf_text(pdf);
    ASSERT_FALSE(text.empty()) << "pdftotext read no text from " << pdf;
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

// A PNG page read back: whether the pixel at a point of the page (in points) is dark.
class Picture {
public:
    explicit Picture(const std::string& path) : picture_(testing::read_rgb_png(path)) {}
    bool ok() const { return picture_.width > 0 && picture_.height > 0; }
    int width() const { return picture_.width; }
    int height() const { return picture_.height; }
    double dpi() const { return width() / 8.5; }
    bool dark_pixel(int px, int py) const {
        if (px < 0 || py < 0 || px >= width() || py >= height()) return false;
        const uint8_t* rgb = &picture_.rgb[(static_cast<size_t>(py) * width() + px) * 3];
        const int grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
        return grey < 128;
    }
    bool dark(double x_points, double y_points) const {
        return dark_pixel(static_cast<int>(x_points * dpi() / 72), static_cast<int>(y_points * dpi() / 72));
    }

private:
    testing::RgbPicture picture_;
};

std::string test_output_folder() {
    const std::string folder = std::string(TW_BUILD_DIR) + "/test-output";
    std::filesystem::create_directories(folder);
    return folder;
}

// Where the printers put the price panel's dots (from the first strip of the page), in points from the top left of the sheet. Dot-matrix: ESC "K" is 60 dots per
// inch from the left margin, each strip 8 dots of 1/72 inch, strips 7/72 inch apart
// (ESC "1"), below the header and title lines. LaserJet: 75 dots per inch both ways from
// text column 15 (10 to the inch), starting at the cursor, which stands on the baseline
// (3/4 of a 1/6-inch line below the top of the line) after the top margin of 2 lines,
// the header line and a half line feed.
struct DotGeometry {
    double left, column_width;
    double top, strip_pitch, dot_height;
    double x(int column) const { return left + (column + 0.5) * column_width; }
    // The centre of dot row `row` (0 at the top) of strip `strip`.
    double y(int strip, int row) const { return top + strip * strip_pitch + (row + 0.5) * dot_height; }
};
constexpr DotGeometry DOT_MATRIX_DOTS = {18.0, 72.0 / 60, 18.0 + 7 + 7, 7.0, 1.0};
constexpr DotGeometry LASERJET_DOTS = {18.0 + 15 * 7.2, 72.0 / 75, 24.0 + 9 + 6, 8 * 72.0 / 75, 72.0 / 75};

// Every dot position of column x of the price panel and its axis (the first 18 strips)
// is dark exactly when the stream sends a dot there (or, on the dot-matrix printer, where
// the strips overlap by a dot row, when either strip does).
void expect_price_column(const Picture& picture, const std::vector<std::vector<uint8_t>>& strips,
                         const DotGeometry& g, int x, const std::string& what) {
    ASSERT_GE(strips.size(), 18u);
    std::map<long, bool> line_dark;  // physical dot lines, in hundredths of a point
    for (int s = 0; s < 18; ++s)
        for (int row = 0; row < 8; ++row) {
            const long key = std::lround(g.y(s, row) * 100);
            line_dark[key] = line_dark[key] ||
                             (strips[static_cast<size_t>(s)][static_cast<size_t>(x)] & (0x80 >> row));
        }
    int dark = 0;
    for (const auto& [key, expected] : line_dark) {
        EXPECT_EQ(picture.dark(g.x(x), key / 100.0), expected)
            << what << " column " << x << " at y " << key / 100.0;
        dark += expected;
    }
    EXPECT_GE(dark, 4) << what;
}

TEST(PrnviewPictures, ChartDotsSitWhereThePrinterPutsThem) {
    const std::string folder = test_output_folder();
    struct Kind {
        const char* name;
        const DotGeometry* geometry;
    };
    for (const Kind& kind : {Kind{"chart_dot_matrix", &DOT_MATRIX_DOTS}, Kind{"chart_laserjet", &LASERJET_DOTS}}) {
        const std::string stream = read_all(testing::chart_golden_path(std::string(kind.name) + ".prn"));
        ASSERT_FALSE(stream.empty()) << kind.name;
        const auto strips = testing::stream_strips(stream);
        const Document doc = run(stream);
        ASSERT_EQ(doc.pages.size(), 1u) << kind.name;
        // The page as a PDF and as a picture, kept in the test output for a person to
        // look at.
        const std::string pdf = folder + "/" + kind.name + ".pdf";
        ASSERT_EQ(prnview::render_pdf(doc, pdf), 0);
        std::vector<std::string> written;
        ASSERT_EQ(prnview::render_png(doc, folder + "/" + kind.name + ".png", 300, &written), 0);
        ASSERT_EQ(written.size(), 1u);
        std::vector<std::string> pictures = written;
        // The PDF itself, turned into a picture by another renderer.
        TW_REQUIRE_TOOL(testing::have_program("pdftoppm"), "pdftoppm is not installed");
        const std::string from_pdf = folder + "/" + kind.name + "-pdf";
        const std::string command = "pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + from_pdf +
                                    "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "pdftoppm could not read " << pdf;
        pictures.push_back(from_pdf + ".png");
        for (const std::string& path : pictures) {
            Picture picture(path);
            ASSERT_TRUE(picture.ok()) << path;
            // Column 353 is position 200 of the fixture (bar, average, bands); column 352
            // its close dot; column 3 the solid frame edge.
            for (int x : {3, 352, 353}) expect_price_column(picture, strips, *kind.geometry, x, path);
        }
    }
}

TEST(PrnviewPictures, LaserJetLabelsStandBesideTheirPanels) {
    // The panels' tops on the LaserJet page: the price panel at the cursor after the
    // header and a half line feed; each panel and its axis row are 8 dots of 1/75 inch per
    // strip; the month line and the half line feeds of 1/12 inch lie between them.
    const double dot = 72.0 / 75;
    double top = LASERJET_DOTS.top;
    std::vector<std::pair<double, double>> panels;  // top and bottom of the dots
    for (int panel = 0; panel < 7; ++panel) {
        const int rows = panel == 0 ? 136 : 88;
        panels.emplace_back(top, top + rows * dot);
        top += (rows + 8) * dot + (panel == 0 ? 12 : 6);
    }
    const Document doc = run(read_all(testing::chart_golden_path("chart_laserjet.prn")));
    ASSERT_EQ(doc.pages.size(), 1u);
    const char* const labels[] = {"CHRT",  "Accumulation", "Volume",    "Relative",
                                  "Phase", "Stochastic",   "On-Balance"};
    for (int panel = 0; panel < 7; ++panel) {
        const auto run = std::find_if(
            doc.pages[0].text.begin(), doc.pages[0].text.end(),
            [&](const prnview::TextRun& r) { return r.utf8.find(labels[panel]) != std::string::npos; });
        ASSERT_NE(run, doc.pages[0].text.end()) << labels[panel];
        const double baseline = run->y + run->baseline;
        EXPECT_GT(baseline, panels[static_cast<size_t>(panel)].first) << labels[panel];
        EXPECT_LT(baseline, panels[static_cast<size_t>(panel)].second) << labels[panel];
        // Left of the dots, which start at text column 15.
        const double right = run->x + (run->utf8.find_last_not_of(' ') + 1) * run->pitch;
        EXPECT_LT(right, LASERJET_DOTS.left) << labels[panel];
    }
}

TEST(PrnviewPictures, ReportPagesKeepTheirLayoutAtEveryResolution) {
    // A report line whose last character is in column 78, "Page 1" at 71, and two full
    // lines at 6 lines per inch.
    const std::string stream = "\x1b@" + std::string(71, ' ') + "Page 1" + std::string(1, ' ') + "X\r\n" +
                               std::string(79, 'H') + "\r\n" + std::string(79, 'H') + "\r\n\f";
    const Document doc = run(stream);
    const std::string folder = test_output_folder();
    for (double dpi : {72.0, 150.0, 300.0}) {
        std::vector<std::string> written;
        const std::string path = folder + "/report_" + std::to_string(static_cast<int>(dpi)) + ".png";
        ASSERT_EQ(prnview::render_png(doc, path, dpi, &written), 0);
        ASSERT_EQ(written.size(), 1u);
        Picture picture(written[0]);
        ASSERT_TRUE(picture.ok());
        const double px = dpi / 72;
        // The columns of each line's dark pixels: the last character inside its cell
        // (column 78: 18 + 78 x 7.2 to 18 + 79 x 7.2 points), inside the picture.
        auto dark_columns = [&](double top, double bottom, int& first, int& last) {
            first = picture.width();
            last = -1;
            for (int y = static_cast<int>(top * px); y < static_cast<int>(bottom * px); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.dark_pixel(x, y)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
        };
        for (int line = 0; line < 3; ++line) {
            int first = 0, last = 0;
            const double top = prnview::TOP_MARGIN + 12.0 * line;
            dark_columns(top, top + 12, first, last);
            EXPECT_GE(last, static_cast<int>((18 + 78 * 7.2) * px)) << dpi << " dpi, line " << line;
            EXPECT_LE(last, static_cast<int>((18 + 79 * 7.2) * px) + 1) << dpi << " dpi, line " << line;
            if (line > 0) {
                EXPECT_LE(first, static_cast<int>((18 + 7.2) * px)) << dpi << " dpi, line " << line;
            }
        }
        // The lines keep their spacing: a row of white pixels between two lines of
        // capitals.
        bool gap = false;
        for (int y = static_cast<int>((prnview::TOP_MARGIN + 12) * px);
             y < static_cast<int>((prnview::TOP_MARGIN + 24) * px) && !gap; ++y) {
            bool any = false;
            for (int x = 0; x < picture.width() && !any; ++x) any = picture.dark_pixel(x, y);
            gap = !any && y > static_cast<int>((prnview::TOP_MARGIN + 14) * px);
        }
        EXPECT_TRUE(gap) << dpi << " dpi: the lines touch";
    }
}

TEST(PrnviewProgram, RefusesOutputNamesOtherThanPdfAndPng) {
    testing::TempHome home;
    home.write_file("job.prn", "text\r\n\f");
    const std::string program = std::string(TW_BUILD_DIR) + "/prnview";
    struct Case {
        const char* args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"-o out.txt", 2, "must end in .pdf or .png"},
        {"-o out", 2, "must end in .pdf or .png"},
        {"--dpi 0 -o out.png", 2, "resolution from 10 to 1200"},
        {"--dpi many -o out.png", 2, "resolution from 10 to 1200"},
        {"-o OUT.PDF", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string command = "cd '" + home.path() + "' && '" + program + "' job.prn " + c.args +
                                    " 2>err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
        EXPECT_NE(home.read_file("err.txt").find(c.says), std::string::npos)
            << c.args << ": " << home.read_file("err.txt");
    }
    EXPECT_FALSE(home.exists("out.txt"));
    EXPECT_FALSE(home.exists("out"));
    EXPECT_EQ(home.read_file("OUT.PDF").substr(0, 5), "%PDF-");
}

// A link planted under the output name (the PDF beside a spool job, a PNG page) is
// replaced by the picture, never written through; no part file is left.
TEST(PrnviewProgram, WritesOverALinkInsteadOfThroughIt) {
    testing::TempHome home;
    home.write_file("job.prn", "text\r\n\f");
    home.write_file("victim.txt", "keep me");
    for (const char* name : {"job.pdf", "page-001.png"})
        std::filesystem::create_symlink(home.file("victim.txt"), home.file(name));
    const std::string program = std::string(TW_BUILD_DIR) + "/prnview";
    for (const char* out : {"job.pdf", "page.png"}) {
        const std::string command = "cd '" + home.path() + "' && '" + program + "' job.prn -o " + out;
        ASSERT_EQ(std::system(command.c_str()), 0) << out;
    }
    EXPECT_EQ(home.read_file("victim.txt"), "keep me");
    for (const char* name : {"job.pdf", "page-001.png"}) {
        EXPECT_FALSE(std::filesystem::is_symlink(home.file(name))) << name;
        EXPECT_FALSE(home.exists(std::string(name) + ".part")) << name;
    }
    EXPECT_EQ(home.read_file("job.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace tw
