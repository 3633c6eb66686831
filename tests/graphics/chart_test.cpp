// The printed stock chart: the page of a fixture security byte for byte for both printer
// families (golden files, with the places checked by hand against the written rules and
// tests/graphics/chart_reference.py), the panels' edge cases on small series, and the
// ticker screen.
//
// Golden files are tests/graphics/golden/chart_*.prn; after a deliberate change they are
// written again by running with TW_UPDATE_GOLDEN=1 (and then looked at in prnview).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "chart_streams.h"
#include "graphics/chart_image.h"
#include "graphics/chart_panels.h"
#include "graphics/chart_print.h"
#include "platform/backend/backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"
#include "support/golden_file.h"
#include "support/headless_screen.h"
#include "support/price_notation_scope.h"
#include "support/screen_cells.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tui/colours.h"

namespace tw {
namespace {

// Position 263, the newest day; position 30 is Thursday 1 May 2025 (the first day of a
// month), so position 24 is Wednesday 23 April 2025.
const DayNumber MARKET = parse_date_text("03/24/26");
constexpr int FIXTURE_DAYS = 280;  // positions -16 to 263

// The fixture in sixteenths by window position: flat at 10 1/4 before the range window,
// a rise of 1/8 a day from position 20 to 20 1/4 at 100, a fall to 15 1/16 at 170, flat
// after that; high and low 1/4 either side of the close.
DayRecord fixture_day(int k) {
    int close = 241;
    if (k < 20) close = 164;
    else if (k <= 100) close = 164 + 2 * (k - 20);
    else if (k < 170) close = 324 - (k - 100) * 83 / 70;
    DayRecord r;
    r.close = close / 16.0f;
    r.high = (close + 4) / 16.0f;
    r.low = (close - 4) / 16.0f;
    r.volume = k <= 100 ? 2000 + 100 * (k % 3) : k < 170 ? 3000 + 100 * (k % 4) : 1000 + 50 * (k % 5);
    return r;
}

// The trading days (no holidays) ending on `last`, oldest first.
std::vector<DayNumber> trading_days(DayNumber last, int count) {
    std::vector<DayNumber> days;
    for (int d = last; static_cast<int>(days.size()) < count; --d)
        if (is_trading_day(static_cast<DayNumber>(d))) days.insert(days.begin(), static_cast<DayNumber>(d));
    return days;
}

// Writes a price file with the newest `count` days of the fixture (position 263 on
// MARKET).
void write_chart_security(const char* ticker, const char* name, int count) {
    const std::vector<DayNumber> days = trading_days(MARKET, count);
    const int h = create_price_file(system_settings.data_path, ticker, name, days.front(), 'S', "NY", "", 'N');
    ASSERT_GE(h, 0);
    for (size_t i = 0; i < days.size(); ++i) {
        const int k = CHART_DAYS - count + static_cast<int>(i);
        ASSERT_EQ(write_day_buffered(h, days.front(), days[i], fixture_day(k)), 0);
    }
    ASSERT_EQ(flush_price_file(h), 0);
    reset_price_cache();
}

// The rows (1 at the top) with a dot in column x of the panel made of strips
// first..first+count-1.
std::set<int> column_rows(const std::vector<std::vector<uint8_t>>& strips, int first, int count, int x) {
    std::set<int> rows;
    for (int s = 0; s < count; ++s)
        for (int bit = 0; bit < 8; ++bit)
            if (strips[static_cast<size_t>(first + s)][static_cast<size_t>(x)] & (0x80 >> bit))
                rows.insert(s * 8 + bit + 1);
    return rows;
}

std::set<int> range_rows(int from, int to, std::set<int> more = {}) {
    for (int r = from; r <= to; ++r) more.insert(r);
    return more;
}

// Strips of the page in order: the price panel (17) and its axis, then each indicator
// panel (11) and its axis.
constexpr int PRICE_AXIS_STRIP = PRICE_PANEL_STRIPS;
constexpr int indicator_first_strip(int panel) { return PRICE_PANEL_STRIPS + 1 + 12 * panel; }
constexpr int PAGE_STRIPS = PRICE_PANEL_STRIPS + 1 + 6 * (INDICATOR_PANEL_STRIPS + 1);

class StockChart : public ::testing::Test {
protected:
    testing::TempHome home;

    void SetUp() override { start("<Esc>"); }
    void TearDown() override {
        system_settings.printer_type.clear();
        printer_use_memory_sink();
        clock_use_host();
        platform_stop();
    }
    void start(const std::string& keys) {
        platform_stop();
        testing::start_headless(keys);
        holiday_table = {};
        system_settings.data_path = "C:\\ORV\\DATA\\";
        dos_make_directory("C:\\ORV");
        dos_make_directory("C:\\ORV\\DATA");
        printer_use_memory_sink();
    }
    // The stream of Stock Charts after typing the keys, on a printer of `type`.
    std::string chart(const std::string& keys, const char* type) {
        start(keys);
        system_settings.printer_type = type;
        print_stock_chart(system_settings.data_path, MARKET);
        return printer_memory_bytes(true);
    }
};

TEST_F(StockChart, FixturePageOnBothPrinters) {
    write_chart_security("CHRT", "Chart Fixture Works", FIXTURE_DAYS);
    const int open_before = dos_open_handle_count();
    const std::string dot_matrix = chart("CHRT<Enter><Esc>", "EPS");
    const std::string laserjet = chart("chrt<Enter><Esc>", "HPL");
    EXPECT_EQ(dos_open_handle_count(), open_before);
    testing::expect_golden(testing::golden_path(__FILE__, "chart_dot_matrix.prn"), dot_matrix);
    testing::expect_golden(testing::golden_path(__FILE__, "chart_laserjet.prn"), laserjet);

    // Set-up, header (the first date is position 24's), the price panel's title and the
    // frame bytes at the start of its first strip.
    const std::string header = "ORV Trendwright    S T O C K   C H A R T   04/23/25   to   03/24/26";
    const std::string dm_start =
        "\x0f\x1b"
        "1" +
        std::string(38, ' ') + header + "\r\n" + "  CHRT  Chart Fixture Works  Closing Price 15 1/16" + "\r\n" +
        "\x1bK\xe0\x01" + "\x80\x80\x80\xff";
    EXPECT_EQ(dot_matrix.substr(0, dm_start.size()), dm_start);
    const std::string raster_row = "\x1b&a15C\x1b*t75R\x1b*r1A\x1b*b60W";
    const std::string lj_start =
        "\x1b"
        "E"
        "\x1b&l68fl2E" +
        std::string(7, ' ') + header + "\r" + "\r\x1b=" + raster_row + "\xf0";
    EXPECT_EQ(laserjet.substr(0, lj_start.size()), lj_start);
    // The page ends with a form feed and the printer's reset.
    EXPECT_EQ(dot_matrix.substr(dot_matrix.size() - 2), "\f\x12");
    EXPECT_EQ(laserjet.substr(laserjet.size() - 3),
              "\f\x1b"
              "E");

    // Both streams carry the same dots.
    const auto strips = testing::stream_strips(dot_matrix);
    ASSERT_EQ(strips.size(), static_cast<size_t>(PAGE_STRIPS));
    EXPECT_EQ(testing::stream_strips(laserjet), strips);

    // Position 200 (column 353), in the flat stretch: the bar from the high (row 74) to
    // the low (row 80), the average (row 75) and the bands (rows 52 and 87) in both of
    // the day's columns, the close dot (row 77) in the column before.
    EXPECT_EQ(column_rows(strips, 0, PRICE_PANEL_STRIPS, 353), range_rows(74, 80, {52, 87}));
    EXPECT_EQ(column_rows(strips, 0, PRICE_PANEL_STRIPS, 352), (std::set<int>{52, 75, 77, 87}));
    // Frame: a tick at the top of every strip in columns 0 to 2, column 3 solid.
    std::set<int> ticks;
    for (int s = 0; s < PRICE_PANEL_STRIPS; ++s) ticks.insert(8 * s + 1);
    EXPECT_EQ(column_rows(strips, 0, PRICE_PANEL_STRIPS, 1), ticks);
    EXPECT_EQ(column_rows(strips, 0, PRICE_PANEL_STRIPS, 3), range_rows(1, PRICE_PANEL_ROWS));

    // The relative strength index (the third indicator panel) keeps its reference dots
    // on rows 26 and 63 in every even column from 4 to 478.
    for (int x = 4; x <= 478; x += 2) {
        const std::set<int> rows = column_rows(strips, indicator_first_strip(2), INDICATOR_PANEL_STRIPS, x);
        ASSERT_TRUE(rows.count(26) && rows.count(63)) << "column " << x;
    }

    // The reference day is a Wednesday: the first tick at column 10, then every 10th.
    const std::vector<uint8_t>& axis = strips[PRICE_AXIS_STRIP];
    EXPECT_EQ(std::vector<uint8_t>(axis.begin(), axis.begin() + 21),
              (std::vector<uint8_t>{0,    0,    0,    0,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xF0,
                                    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xF0}));

    // The month line after the price panel: May (position 30) at character column 4 on
    // the dot-matrix printer, 2 on the LaserJet (after its 15 spaces).
    const std::string dm_axis_end = std::string(axis.end() - 3, axis.end()) + "\r\n";
    const size_t dm_month = dot_matrix.find(dm_axis_end) + dm_axis_end.size();
    EXPECT_EQ(dot_matrix.substr(dm_month, 6), "    M ");
    const size_t lj_month = laserjet.find("\r\x1b=" + std::string(15, ' '));
    ASSERT_NE(lj_month, std::string::npos);
    EXPECT_EQ(laserjet.substr(lj_month + 18, 4), "  M ");

    // The LaserJet label column: the ticker and the last close centred in their texts.
    EXPECT_NE(laserjet.find("\x1b&l6D\x1b&a0C\x1b&a4R      CHRT      \n\r\n\r     Closing\n\r      Price\n\r"
                            "     15 1/16    \x1b&a0C\x1b&a17R  Accumulation\n\r   Percentage"),
              std::string::npos);
    EXPECT_NE(laserjet.find("\x1b&a0C\x1b&a57R   On-Balance\n\r     Volume\f"), std::string::npos);
    EXPECT_EQ(dot_matrix.find("\x1b&a"), std::string::npos);
}

TEST_F(StockChart, TickerScreenAndWhatIsNotCharted) {
    write_chart_security("CHRT", "Chart Fixture Works", FIXTURE_DAYS);
    // A ticker without a file, and one whose data start after the market date, are asked
    // for again without printing anything; Esc at the prompt returns.
    write_chart_security("LATE", "Late Start", 1);
    {
        std::vector<DayNumber> after = trading_days(static_cast<DayNumber>(MARKET + 10), 1);
        const int h = create_price_file(system_settings.data_path, "FUTR", "Future Start", after[0], 'S', "NY", "",
                                        'N');
        ASSERT_GE(h, 0);
        ASSERT_EQ(write_day_buffered(h, after[0], after[0], fixture_day(0)), 0);
        ASSERT_EQ(flush_price_file(h), 0);
    }
    EXPECT_EQ(chart("NONE<Enter>FUTR<Enter><Esc>", "EPS"), "");
    std::string screen = platform_screen_text();
    EXPECT_NE(screen.find(" Stock Charts "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Stock to chart:"), std::string::npos) << screen;

    // A security with a single day is charted; the name and "Printing....." are gone
    // again when the prompt is back.
    const std::string single = chart("LATE<Enter><Esc>", "EPS");
    EXPECT_EQ(testing::stream_strips(single).size(), static_cast<size_t>(PAGE_STRIPS));
    screen = platform_screen_text();
    EXPECT_EQ(screen.find("Late Start"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Printing"), std::string::npos) << screen;

    // Esc typed while the chart prints stops it after the header: the page is still fed
    // out and the printer reset.
    const std::string stopped = chart("CHRT<Enter><ahead><Esc><Esc>", "HPL");
    EXPECT_EQ(stopped.substr(stopped.size() - 4),
              "\r\f\x1b"
              "E");
    EXPECT_EQ(stopped.find("\x1b*b60W"), std::string::npos);
    EXPECT_NE(stopped.find("S T O C K   C H A R T"), std::string::npos);
}

// The name and status rows the first time the program looks for Esc while the screen
// says it is printing.
std::string g_printing_rows;
int g_printing_attribute = 0;
void note_printing_screen() {
    if (!g_printing_rows.empty() || testing::text(12, 32, 13) != "Printing.....") return;
    g_printing_rows = testing::text(9, 0, 80) + "|" + testing::text(12, 0, 80);
    g_printing_attribute = testing::attr(12, 32);
}
void no_bell(int) {}
const Backend WATCHING_BACKEND = {note_printing_screen,
                                  testing::scripted_wait,
                                  testing::scripted_nothing,
                                  testing::scripted_nothing,
                                  no_bell,
                                  testing::scripted_nothing,
                                  testing::scripted_nothing,
                                  testing::scripted_nothing,
                                  testing::scripted_nothing};

TEST_F(StockChart, ScreenSaysWhatIsPrinting) {
    write_chart_security("CHRT", "Chart Fixture Works", FIXTURE_DAYS);
    testing::scripted_keys().keys = {{'C', 0}, {'H', 0}, {'R', 0}, {'T', 0}, {13, 0x1C}, {27, 0x01}};
    backend_install(&WATCHING_BACKEND);
    print_stock_chart(system_settings.data_path, MARKET);
    backend_install(nullptr);
    EXPECT_TRUE(testing::scripted_keys().keys.empty());
    // The name centred in the box ((48 - 19) / 2 + 16 = 30), "Printing....." blinking.
    const std::string edge = "\xb3";
    EXPECT_EQ(g_printing_rows, std::string(14, ' ') + edge + std::string(15, ' ') + "Chart Fixture Works" +
                                   std::string(15, ' ') + edge + std::string(15, ' ') + "|" +
                                   std::string(14, ' ') + edge + std::string(17, ' ') + "Printing....." +
                                   std::string(19, ' ') + edge + std::string(15, ' '));
    EXPECT_EQ(g_printing_attribute & 0x80, 0x80);
    EXPECT_EQ(testing::stream_strips(printer_memory_bytes(true)).size(), static_cast<size_t>(PAGE_STRIPS));
}

// A History with `days` positions of data at the end of the window (zero before), each
// day at the close with high and low `spread` either side.
History small_history(int days, float close, float spread) {
    History h{};
    for (int k = 0; k < CHART_DAYS; ++k) {
        h.day[k] = static_cast<DayNumber>(1000 + k);
        if (k < CHART_DAYS - days) continue;
        h.close[k] = close;
        h.high[k] = close + spread;
        h.low[k] = close - spread;
        h.volume[k] = 100;
    }
    return h;
}

// The rows with dots in a column.
std::set<int> image_rows(const ChartImage& image, int x) {
    std::set<int> rows;
    for (int r = 1; r <= image.rows(); ++r)
        if (image.dot(r, x)) rows.insert(r);
    return rows;
}

TEST(ChartPanels, PricePanelEdgeCases) {
    // Ten days at the end of the window: the empty positions before them draw nothing,
    // not even the bands of an average of 0 (the range starts far below the prices, so
    // such a band would land on row 136); the average starts at the first close; with
    // fewer than 20 days there are no bands.
    History h = small_history(10, 20.0f, 0.5f);
    h.range_low = 0.05f;
    h.range_high = 27.25f;  // scale 0.2
    const ChartImage image = price_panel_image(h);
    const int first = chart_column(CHART_DAYS - 10);
    for (int x = 0; x < first - 1; ++x) EXPECT_TRUE(image_rows(image, x).empty()) << "column " << x;
    // Rows: high 20.5 -> 136 - 102 = 34, low 19.5 -> 39, close 20 -> 37, average 20 -> 36.
    EXPECT_EQ(image_rows(image, first), range_rows(34, 39));
    EXPECT_EQ(image_rows(image, first - 1), (std::set<int>{36, 37}));
    for (int x = first; x < CHART_COLUMNS; ++x) {
        const std::set<int> rows = image_rows(image, x);
        ASSERT_TRUE(rows.empty() || (*rows.begin() >= 34 && *rows.rbegin() <= 39)) << "column " << x;
    }

    // Prices that scale far outside the panel are cut, never wrapped: no positive low
    // (range_low stays 1.0E10, a negative scale), and damaged prices.
    struct Case {
        const char* name;
        float range_low, range_high, high, low;
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {"no positive low", 1.0E10f, 0.99f, 5.0f, 0.0f},
        {"huge high", 10.0f, 3.0e38f, 3.0e38f, 1.0f},
        {"infinite high", 10.0f, inf, inf, 1.0f},
        {"not a number", 10.0f, 20.0f, NAN, NAN},
        {"empty range", 1.0E10f, 1.0E10f, 1.0E10f, 1.0E10f},
    };
    for (const Case& c : cases) {
        History bad = small_history(40, 3.0f, 0.0f);
        bad.range_low = c.range_low;
        bad.range_high = c.range_high;
        for (int k = 200; k < CHART_DAYS; ++k) {
            bad.high[k] = c.high;
            bad.low[k] = c.low;
        }
        const ChartImage cut = price_panel_image(bad);
        EXPECT_EQ(cut.rows(), PRICE_PANEL_ROWS) << c.name;
    }
}

TEST(ChartPanels, IndicatorPanelEdgeCases) {
    // A histogram series that is 0 everywhere: only the dotted centre row.
    ChartSeries zero{};
    const ChartImage flat = histogram_panel_image(zero);
    for (int x = 0; x < CHART_COLUMNS; ++x)
        EXPECT_EQ(image_rows(flat, x), x >= 5 && x % 2 == 1 ? std::set<int>{44} : std::set<int>{}) << x;

    // The largest value reaches row 1, the largest negative one row 87.
    ChartSeries swing{};
    swing[100] = 8.0f;
    swing[101] = -8.0f;
    swing[102] = 2.0f;  // 44 - trunc(11.5) = 33
    const ChartImage bars = histogram_panel_image(swing);
    EXPECT_EQ(image_rows(bars, chart_column(100)), range_rows(1, 44));
    EXPECT_EQ(image_rows(bars, chart_column(101)), range_rows(44, 87));
    EXPECT_EQ(image_rows(bars, chart_column(102)), range_rows(33, 44));

    // Line rows of the fixed panels: 70.91 falls on row 26, where the level dot (column
    // x + 1) meets the reference dot of that even column; 68.75 is row 27 (not 28: the
    // tie of sixteenths); 100 is row 0, drawn as the level dot on row 1 only.
    struct Row {
        float value;
        int row;
    };
    const Row rows[] = {{70.91f, 26}, {68.75f, 27}, {50.0f, 44}, {0.0f, 88}, {100.0f, 1}};
    for (const Row& r : rows) {
        ChartSeries s{};
        s.fill(r.value);
        const ChartImage line = line_panel_image(s, LinePanelKind::fixed_percent, 26, 63);
        const int x = chart_column(150);
        EXPECT_EQ(image_rows(line, x + 1), (std::set<int>{r.row, 26, 63})) << r.value;
        EXPECT_EQ(image_rows(line, x), r.value == 100.0f ? std::set<int>{} : std::set<int>{r.row}) << r.value;
    }

    // An on-balance volume without two different values other than 0 runs along row 44.
    for (float v : {0.0f, 1000.0f}) {
        ChartSeries s{};
        s.fill(v);
        s[100] = 0.0f;
        const ChartImage line = line_panel_image(s, LinePanelKind::scaled, 0, 0);
        for (int k = FIRST_PLOTTED_POSITION; k < CHART_DAYS; ++k)
            ASSERT_EQ(image_rows(line, chart_column(k)), std::set<int>{44}) << v << " at " << k;
    }
}

TEST(ChartPanels, AxisTicksAndMonthLetters) {
    // The first tick by the weekday of the reference day.
    struct Tick {
        const char* date;
        int column;
    };
    holiday_table = {};
    const Tick ticks[] = {{"04/21/25", 4}, {"04/22/25", 12}, {"04/23/25", 10}, {"04/24/25", 8}, {"04/25/25", 6}};
    for (const Tick& t : ticks) {
        const std::vector<uint8_t> strip = axis_strip(parse_date_text(t.date));
        const int first = static_cast<int>(std::find(strip.begin(), strip.end(), 0xF0) - strip.begin());
        EXPECT_EQ(first, t.column) << t.date;
        EXPECT_EQ(strip[static_cast<size_t>(first + 10)], 0xF0) << t.date;
    }
    holiday_table.day[0] = parse_date_text("04/23/25");  // a holiday: column 4
    EXPECT_EQ(axis_strip(parse_date_text("04/23/25"))[4], 0xF0);
    holiday_table = {};

    // Month letters: a change at position 30 (column 4 or 2); the next 15 positions are
    // not looked at, so a change at 40 is passed over and the one after it is seen at the
    // first position examined again (46).
    History h{};
    for (int k = 0; k < CHART_DAYS; ++k) {
        const char* date = k < 30 ? "03/31/25" : k < 40 ? "04/01/25" : k < 44 ? "05/01/25" : "06/02/25";
        h.day[k] = parse_date_text(date);
    }
    const std::string dm = month_line_text(PrinterKind::dot_matrix, h, h.day[CHART_REFERENCE_POSITION]);
    const std::string lj = month_line_text(PrinterKind::laserjet, h, h.day[CHART_REFERENCE_POSITION]);
    ASSERT_EQ(dm.size(), 132u);
    // 46: trunc(48 / 60 x 17.1) = 13, trunc(48 / 60 x 7.666) = 6.
    EXPECT_EQ(dm.substr(0, 15), "    A        J ");
    EXPECT_EQ(lj.substr(0, 8), "  A   J ");
    EXPECT_EQ(std::count(dm.begin(), dm.end(), ' '), 130);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The chart's "Closing Price" and the LaserJet price label in decimal notation: 0.335
// where fractions show 5/16.
TEST_F(StockChart, ClosingPriceInTheNotationOfTheHome) {
    write_chart_security("PNY", "Penny Works", FIXTURE_DAYS);
    {
        const int h = open_price_file(system_settings.data_path + "PNY");
        ASSERT_GE(h, 0);
        DayRecord last;
        set_day_price(last, DayPrice::high, 3400);
        set_day_price(last, DayPrice::low, 3300);
        set_day_price(last, DayPrice::close, 3350);
        last.volume = 900;
        ASSERT_EQ(write_day_record(h, trading_days(MARKET, FIXTURE_DAYS).front(), MARKET, last), 512);
        dos_close(h);
        reset_price_cache();
    }
    const struct {
        PriceNotation notation;
        const char* price;
    } cases[] = {{PriceNotation::fractions, "5/16"}, {PriceNotation::decimal, "0.335"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        testing::NotationScope scope(c.notation);
        const std::string dot_matrix = chart("PNY<Enter><Esc>", "EPS");
        EXPECT_NE(dot_matrix.find("  PNY  Penny Works  Closing Price " + std::string(c.price) + "\r\n"),
                  std::string::npos);
        // The label under the ticker's: the price centred in ten characters.
        const std::string laserjet = chart("PNY<Enter><Esc>", "HPL");
        const std::string price = c.price;
        std::string label(16, ' ');
        label.replace((10 - price.size()) / 2 + 4, price.size(), price);
        EXPECT_NE(laserjet.find(label), std::string::npos);
    }
}

}  // namespace
}  // namespace tw
