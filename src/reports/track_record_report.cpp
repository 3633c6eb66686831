// Reports on Printer, Expert Track Record: the run's progress screen, the printed report
// with its bar chart, and the paged display.
#include "reports/track_record_report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/chart_image.h"
#include "graphics/graphics.h"
#include "graphics/rom_fonts.h"
#include "platform/clock.h"
#include "printing/printer.h"
#include "reports/plot_screen.h"
#include "reports/report_common.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Takes the track record from a question to a result: the user gives a date range, the run rates
// the list under a progress screen, and the summary goes to the printer or to a paged display. The
// display can hand back P, which leads to the same printed report. Paper and screen share the
// table lines and the bar heights, so they show the same figures, scaled to their own height. Bars
// find their bands by position in the summary, so the order of that summary must match BAR_BANDS.
constexpr const char* TITLE = "Expert Track Record";
constexpr const char* CHART_TITLE = "Mean 20-day change by rating band";
constexpr int TWENTY_DAYS = 1;  // index of the 20-day horizon
// Indexes of the bars' bands in the summary table (the baselines are left out).
constexpr std::array<int, TRACK_CHART_BARS> BAR_BANDS = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};

// The printed chart: 8 strips of dots, the zero line between rows 32 and 33, a bar of
// 24 dot columns in the middle of each band's 48.
constexpr int CHART_STRIPS = 8;
constexpr int CHART_ZERO_ROW = 32;
// The tallest bar keeps clear of the chart's edges: with the zero line at row 32, a height of 30
// reaches up to row 2 and a height of -30 down to row 62.
constexpr int CHART_HALF_HEIGHT = 30;
// Ten bars at this pitch take 480 dot columns; the bar labels are placed from the same number.
constexpr int BAR_PITCH = 48;
constexpr int BAR_WIDTH = 24;

// Ticks of the BIOS clock in a day, for a run that passes midnight.
constexpr uint32_t TICKS_PER_DAY = 1573040;

// The value is a fraction, so 0.0123 with two decimals gives "1.23%". A missing value gives an
// empty text, which leaves a blank cell in the table instead of a false 0.
std::string percent_text(const std::optional<double>& value, int decimals) {
    if (!value) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f%%", decimals, *value * 100.0);
    return text;
}

std::string date_range_text(const TrackRecordRange& range) {
    std::string text = "Market dates ";
    text += format_date_text(range.from);
    text += " to ";
    text += format_date_text(range.to);
    return text;
}

// The head line of the table: the range and how many pairs it holds.
std::string pairs_head_text(const TrackRecordRange& range, long pairs) {
    return date_range_text(range) + ", " + std::to_string(pairs) + " pairs";
}

// The text column of a bar's middle: dot-matrix strips start at column 0 at 60 dots per
// inch in pica; LaserJet rows at column 15 at 75 dots per inch.
double bar_middle_column(int bar) {
    // Bar 0 has its middle at dot 24, which is column 4 on a dot-matrix printer and 18.2 on a
    // LaserJet; bar 9, at dot 456, gives 76 and 75.8.
    const double dot = bar * BAR_PITCH + BAR_PITCH / 2.0;
    return printer_kind() == PrinterKind::laserjet ? 15.0 + dot * 10.0 / 75.0 : dot * 10.0 / 60.0;
}

// Adding 0.5 before the cut rounds to the nearest column: a text of 4 letters around column 4
// gives 2.5 and starts at column 2.
void put_centred(double middle, const std::string& text) {
    report_put(truncate_int(middle - static_cast<double>(text.size()) / 2.0 + 0.5), text.c_str());
}

ChartImage chart_image(const std::array<int, TRACK_CHART_BARS>& bars) {
    ChartImage image(CHART_STRIPS);
    // A dot in every second column makes the zero line dotted, so it can be told from the solid
    // bars.
    for (int x = 0; x < CHART_COLUMNS; x += 2) image.set_dot(CHART_ZERO_ROW, x);
    for (int bar = 0; bar < TRACK_CHART_BARS; ++bar) {
        const int h = bars[static_cast<size_t>(bar)];
        const int left = bar * BAR_PITCH + (BAR_PITCH - BAR_WIDTH) / 2;
        // Row numbers grow downwards. A height of 10 gives rows 22 to 32; a height of -10 gives
        // rows 33 to 42, as subtracting the negative height moves the bottom down.
        const int top = h > 0 ? CHART_ZERO_ROW - h : CHART_ZERO_ROW + 1;
        const int bottom = h > 0 ? CHART_ZERO_ROW : CHART_ZERO_ROW - h;
        if (h == 0) continue;
        for (int x = left; x < left + BAR_WIDTH; ++x) draw_bar(image, top, bottom, x);
    }
    return image;
}

// The bands must reach at least index 10, because the labels under the bars read them directly
// through BAR_BANDS.
void print_chart(const std::vector<TrackBand>& bands) {
    double largest = 0;
    const auto bars = track_chart_bars(bands, CHART_HALF_HEIGHT, largest);
    report_put(1, CHART_TITLE);
    // When no band has a mean other than 0 there is no scale to state, and the chart shows just
    // its zero line.
    if (largest > 0) {
        char scale[64];
        std::snprintf(scale, sizeof scale, "(the tallest bar: %.2f%%)", largest * 100.0);
        // The title starts at column 1, so its length plus 2 leaves one blank before the scale.
        report_put(static_cast<int>(std::strlen(CHART_TITLE)) + 2, scale);
    }
    report_end_line();
    report_end_line();
    const bool laserjet = printer_kind() == PrinterKind::laserjet;
    const ChartImage image = chart_image(bars);
    if (!laserjet) {
        // In the common dot-matrix command set ESC 1 tightens the line spacing, so that the strips
        // join into one picture. ESC 2 after the last strip brings back the text spacing; without
        // it the labels and later text would be squeezed.
        printer_esc();
        printer_put_text("1");
    }
    for (int strip = 0; strip < image.strips(); ++strip) {
        const std::vector<uint8_t> columns = image.strip_columns(strip);
        print_dot_strip(columns.data());
    }
    if (!laserjet) {
        printer_esc();
        printer_put_text("2");
    }
    for (int bar = 0; bar < TRACK_CHART_BARS; ++bar)
        put_centred(bar_middle_column(bar), track_band_name(bands[static_cast<size_t>(BAR_BANDS[bar])]));
    report_end_line();
    // The middle of the outer two bars of a group is the middle of the group: on a dot-matrix
    // printer bars 0 and 4 lie at columns 4 and 36, so the title is centred on 20.
    put_centred((bar_middle_column(0) + bar_middle_column(4)) / 2, "Upside rating");
    put_centred((bar_middle_column(5) + bar_middle_column(9)) / 2, "Downside rating");
    report_end_line();
}

// ---- the screen ------------------------------------------------------------------

void draw_table_page(const std::vector<TrackBand>& bands, const TrackRecordRange& range, long pairs) {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    report_text(0, 31, "ORV Trendwright");
    report_frame(1, 23, 0, 79, " Expert Track Record ");
    const std::string head = pairs_head_text(range, pairs);
    report_text(2, (80 - static_cast<int>(head.size())) / 2, head);
    int row = 4;
    for (const std::string& line : track_record_table_lines(bands)) {
        // Row 23 is the bottom of the frame, so lines that would reach it are dropped.
        if (row > 22) break;
        report_text(row++, 1, line);
    }
}

// The board of the plots, and whether the chart page can be drawn on it.
struct ChartBoard : GraphicsBoard {
    bool usable = false;
};

ChartBoard chart_board() {
    ChartBoard g;
    // Assigns just the base part, so `usable` keeps its false until the next line decides it.
    static_cast<GraphicsBoard&>(g) = graphics_board();
    // The test is a range, so it relies on the order of the board constants from Hercules to VGA.
    // The ROM fonts are required too, since the page is largely text.
    g.usable = g.board >= GRAPHICS_HERCULES && g.board <= GRAPHICS_VGA && rom_fonts_available();
    return g;
}

// The chart page in the graphics mode of the adapter: bars in the plot's layout of a
// screen, the band names under them, the prompt at the bottom. The key that ended it.
int show_chart_page(const std::vector<TrackBand>& bands, const ChartBoard& g, int text_mode) {
    int16_t resolution = RESOLUTION_640X350;
    const int16_t background = 0;
    (void)start_graphics(g.board, g.colour, background, resolution);
    // Worked out after start_graphics, from the resolution as it stands then; a value other than
    // the two tested here is laid out as 640 by 350.
    const int width = resolution == RESOLUTION_720X348 ? 720 : 640;
    const int height = resolution == RESOLUTION_640X200 ? 200 : (resolution == RESOLUTION_720X348 ? 348 : 350);
    const bool colour = g.in_colour();
    const int16_t text_colour = colour ? 15 : 1;
    const int16_t up_colour = colour ? 10 : 1;
    const int16_t down_colour = colour ? 12 : 1;
    // The layout below is counted in text lines, so a font slot without a height falls back to 14
    // instead of collapsing the page.
    const int line = graphics_state.font_slots[0].line_height > 0 ? graphics_state.font_slots[0].line_height : 14;

    draw_text(0, "ORV Trendwright  Expert Track Record", text_colour, 8, static_cast<int16_t>(line));
    draw_text(0, CHART_TITLE, text_colour, 8, static_cast<int16_t>(2 * line + 4));
    // Three lines above are kept for the titles and four below for the names, the group titles and
    // the prompt. With a line of 14 and a height of 350, top is 50, bottom 294, zero 172 and the
    // tallest bar 120.
    const int top = 3 * line + 8, bottom = height - 4 * line;
    const int zero = (top + bottom) / 2;
    double largest = 0;
    const auto bars = track_chart_bars(bands, (bottom - top) / 2 - 2, largest);
    // A margin of 20 on each side is taken off first: 640 dots give a pitch of 60, 720 give 68.
    const int pitch = (width - 40) / TRACK_CHART_BARS;
    draw_dotted_line(20, static_cast<int16_t>(zero), static_cast<int16_t>(width - 20), static_cast<int16_t>(zero),
                     text_colour);
    for (int bar = 0; bar < TRACK_CHART_BARS; ++bar) {
        const int h = bars[static_cast<size_t>(bar)];
        // The bar fills the middle half of its pitch: at a pitch of 60, bar 0 runs from 35 to 65.
        const int left = 20 + bar * pitch + pitch / 4;
        const int right = left + pitch / 2;
        // Bars stop one row short of the zero row on either side, so the dotted line stays
        // visible; a height of 0 draws nothing.
        if (h > 0)
            fill_rect(static_cast<int16_t>(left), static_cast<int16_t>(zero - h), static_cast<int16_t>(right),
                      static_cast<int16_t>(zero - 1), up_colour);
        else if (h < 0)
            fill_rect(static_cast<int16_t>(left), static_cast<int16_t>(zero + 1), static_cast<int16_t>(right),
                      static_cast<int16_t>(zero - h), down_colour);
        const std::string name = track_band_name(bands[static_cast<size_t>(BAR_BANDS[bar])]);
        // Half of an 8-dot letter is 4, so taking off 4 for each letter centres the name: a bar
        // with its middle at 50 and a name of 4 letters starts the text at 34.
        draw_text(0, name.c_str(), text_colour,
                  static_cast<int16_t>(left + pitch / 4 - 4 * static_cast<int>(name.size())),
                  static_cast<int16_t>(bottom + line));
    }
    // Five halves of the pitch lead to the middle of the first five bars, fifteen halves to that
    // of the last five. The 52 and 60 are half the widths of the 13 and 15 letters, so they must
    // change with the wording.
    draw_text(0, "Upside rating", text_colour, static_cast<int16_t>(20 + 5 * pitch / 2 - 52),
              static_cast<int16_t>(bottom + 2 * line));
    draw_text(0, "Downside rating", text_colour, static_cast<int16_t>(20 + 15 * pitch / 2 - 60),
              static_cast<int16_t>(bottom + 2 * line));
    if (largest > 0) {
        char scale[64];
        std::snprintf(scale, sizeof scale, "The tallest bar: %.2f%%", largest * 100.0);
        // Keeps room for 24 letters of 8 dots and a margin of 8 at the right edge.
        draw_text(0, scale, text_colour, static_cast<int16_t>(width - 8 * 24 - 8),
                  static_cast<int16_t>(2 * line + 4));
    }
    draw_text(0, "Press PgUp key to go back, P key to print, or ESC key to exit.", text_colour, 8,
              static_cast<int16_t>(height - 4));
    int key = 0;
    // PgDn is swallowed here because no page follows the chart.
    do key = read_report_key(false, true);
    while (key == 'D');
    if (g.board == GRAPHICS_HERCULES) install_hercules_driver(0);
    // The text mode comes back whichever key ended the page, since the caller may go on to draw
    // the table as text.
    set_video_mode(static_cast<int16_t>(text_mode), 0, colour_scheme.screen.bg);
    return key;
}

// The paged display: the band table, then (PgDn) the chart. 'P' when P was pressed.
int show_track_record(const std::vector<TrackBand>& bands, const TrackRecordRange& range, long pairs,
                      int text_mode) {
    const ChartBoard g = chart_board();
    // Each turn draws the table afresh, because coming back from the chart changes the video mode.
    // PgUp on the chart is the one way round the loop; other keys go to the caller.
    for (;;) {
        draw_table_page(bands, range, pairs);
        report_prompt(g.usable ? "Press PgDn key to see the chart, P key to print, or ESC key to exit."
                               : "Press P key to print or ESC key to exit.");
        // PgUp has no page to go back to from the table, so it is read past.
        int key = read_report_key(false, g.usable);
        while (key == 'U') key = read_report_key(false, g.usable);
        if (key != 'D') return key;
        key = show_chart_page(bands, g, text_mode);
        if (key != 'U') return key;
    }
}

// ---- the range -------------------------------------------------------------------

constexpr int RANGE_TOP = 7, RANGE_BOTTOM = 14;
constexpr int RANGE_FIELD_COLUMN = 46;
constexpr int HELP_TRACK_RECORD = 130;

// Asks for the first and last market date to rate, the default range shown in the
// fields: Enter goes on, Up goes back, Esc leaves. false when Esc left it.
bool ask_track_record_range(TrackRecordRange& range, DayNumber market) {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    report_frame(RANGE_TOP, RANGE_BOTTOM, 12, 67, " Expert Track Record ");
    report_text(9, 16, "first market date to rate");
    report_text(11, 16, "last market date to rate");
    report_text(13, 16, "(forward changes look up to the market date)");
    FieldSpec fields[2];
    const FormField form[2] = {
        {RANGE_FIELD_COLUMN, 9, FIELD_DATE, 1, HELP_TRACK_RECORD,
         "Enter the first market date to rate or ESC to exit."},
        {RANGE_FIELD_COLUMN, 9, FIELD_DATE, 1, HELP_TRACK_RECORD,
         "Enter the last market date to rate or ESC to exit."},
    };
    lay_out_field(fields[0], form[0], 9);
    lay_out_field(fields[1], form[1], 11);
    allocate_fields(fields, 2);
    DayNumber days[2] = {range.from, range.to};
    bool accepted = false;
    // `at` is the field being edited. A refused or empty entry leaves it unchanged, so the same
    // field is asked again, and the loop ends once the second date moves it to 2.
    for (int at = 0; at >= 0 && at < 2;) {
        FieldSpec& f = fields[at];
        // Filled on each pass from the last accepted date, so going back shows what was entered
        // and a refused entry is replaced.
        std::snprintf(f.initial, f.width, "%s", format_date_text(days[at]));
        int key = 0;
        const int extended = edit_field(f, key);
        if (extended == 0 && key == KEY_ESC) break;
        if (extended == 1 && key == KEY_UP) {
            at = at > 0 ? at - 1 : 0;
            continue;
        }
        if (f.result[0] == '\0') continue;
        const DayNumber day = parse_date_text(f.result);
        if (day > market) {
            refuse_value(std::string(f.result) + " is after the market date " + format_date_text(market) + ".");
            continue;
        }
        if (at == 1 && day < days[0]) {
            refuse_value(std::string(f.result) + " is before the first market date " + format_date_text(days[0]) +
                         ".");
            continue;
        }
        days[at] = day;
        // A first date beyond the last one pulls the last along, so the second field never opens
        // with a reversed range: with 100 to 200, a first date of 250 makes both 250.
        if (at == 0 && days[1] < day) days[1] = day;
        accepted = at == 1;
        ++at;
    }
    // Esc breaks out of the loop instead of returning, so the fields are released on that path as
    // well.
    release_fields(fields, 2);
    if (!accepted) return false;
    // The caller's range is written just here, so leaving with Esc keeps it as it was.
    range.from = days[0];
    range.to = days[1];
    return true;
}

// ---- the run ---------------------------------------------------------------------

constexpr int PROGRESS_BAR_COLUMN = 15;
constexpr int PROGRESS_BAR_CELLS = 50;

// Call draw() before show(): it lays out the frame and notes the starting ticks from which the
// time left is reckoned.
struct RunScreen {
    uint32_t start_ticks = 0;
    void draw(const TrackRecordRange& range) {
        const ColourScheme& c = colour_scheme;
        clear_screen(c.screen.fg, c.screen.bg);
        report_frame(5, 15, 10, 69, " Expert Track Record ");
        const std::string dates = date_range_text(range);
        report_text(7, 40 - static_cast<int>(dates.size()) / 2, dates);
        report_prompt("Press ESC key to stop.");
        start_ticks = clock_ticks();
    }
    void show(size_t done, size_t total, const std::string& ticker) {
        char text[64];
        // Shows the number of the security now in work, counted from 1: with 0 of 50 done it says
        // 1, and with 50 of 50 done it stays at 50.
        std::snprintf(text, sizeof text, "Security %-8s %6zu of %zu", ticker.c_str(), done + (done < total),
                      total);
        report_blank(9, 12, 67);
        report_text(9, 15, text);
        // An empty list counts as finished, which also avoids a division by zero. Otherwise the
        // cells are rounded down: 25 of 200 fills 6 of the 50.
        const int filled = total == 0 ? PROGRESS_BAR_CELLS : static_cast<int>(done * PROGRESS_BAR_CELLS / total);
        // In the PC character set 0xDB is a full block and 0xB0 a light shade. The two parts add
        // up to 50 cells, so each bar covers the one before.
        std::string bar(static_cast<size_t>(filled), '\xDB');
        bar.append(static_cast<size_t>(PROGRESS_BAR_CELLS - filled), '\xB0');
        report_text(11, PROGRESS_BAR_COLUMN, bar);
        uint32_t now = clock_ticks();
        // The BIOS count starts again at midnight: from 1573000 to 100 the elapsed time is 140
        // ticks. This allows for one midnight.
        const uint32_t elapsed = now >= start_ticks ? now - start_ticks : now + TICKS_PER_DAY - start_ticks;
        report_blank(13, 12, 67);
        // Without a finished security or a passed tick there is no pace to project, and dividing
        // by `done` needs it above 0.
        if (done > 0 && elapsed > 0) {
            // Assumes the rest goes at the average pace so far, at 18.2 ticks a second: 10 of 40
            // done in 910 ticks leaves 2730 ticks, or 150 seconds, shown as 2:30.
            const double left = static_cast<double>(elapsed) * static_cast<double>(total - done) /
                                static_cast<double>(done) / 18.2;
            const long seconds = static_cast<long>(left + 0.5);
            std::snprintf(text, sizeof text, "Time left %ld:%02ld", seconds / 60, seconds % 60);
            report_text(13, 15, text);
        }
    }
};

}  // namespace

std::array<int, TRACK_CHART_BARS> track_chart_bars(const std::vector<TrackBand>& bands, int half_height,
                                                   double& largest) {
    std::array<int, TRACK_CHART_BARS> bars{};
    largest = 0;
    // The first pass finds the scale, the second applies it, as no height is known before the
    // largest mean is. Bands beyond the end of the vector are passed over and keep a height of 0.
    for (const int b : BAR_BANDS) {
        if (static_cast<size_t>(b) >= bands.size()) continue;
        const auto& mean = bands[static_cast<size_t>(b)].mean[TWENTY_DAYS];
        if (mean && std::isfinite(*mean)) largest = std::max(largest, std::fabs(*mean));
    }
    // Leaves before the division below when there is no mean, or each one is 0.
    if (!(largest > 0)) return bars;
    for (int bar = 0; bar < TRACK_CHART_BARS; ++bar) {
        const size_t b = static_cast<size_t>(BAR_BANDS[bar]);
        if (b >= bands.size() || !bands[b].mean[TWENTY_DAYS]) continue;
        const double scaled = *bands[b].mean[TWENTY_DAYS] / largest * half_height;
        // The half goes away from zero, so rises and falls round alike: with a largest mean of
        // 0.04 and 30 rows, a mean of -0.013 scales to -9.75 and becomes -10.
        bars[static_cast<size_t>(bar)] = truncate_int(scaled + (scaled < 0 ? -0.5 : 0.5));
    }
    return bars;
}

std::vector<std::string> track_record_table_lines(const std::vector<TrackBand>& bands) {
    std::vector<std::string> lines = {
        "                        ----- mean change -----   -- share in its direction --",
        "Rating   Band     Pairs   5 days  20 days  60 days    5 days  20 days  60 days",
    };
    // Starting from upside keeps a blank line from opening the table; one is added where the
    // rating changes.
    TrackRating previous = TrackRating::upside;
    for (const TrackBand& b : bands) {
        if (b.rating != previous) lines.emplace_back();
        previous = b.rating;
        char line[128];
        // The widths follow the two head lines above, so change them together. Changes get two
        // decimals, shares one.
        std::snprintf(line, sizeof line, "%-9s%-7s%7ld %8s %8s %8s  %8s %8s %8s",
                      b.rating == TrackRating::upside ? "Upside" : "Downside", track_band_name(b).c_str(), b.count,
                      percent_text(b.mean[0], 2).c_str(), percent_text(b.mean[1], 2).c_str(),
                      percent_text(b.mean[2], 2).c_str(), percent_text(b.share[0], 1).c_str(),
                      percent_text(b.share[1], 1).c_str(), percent_text(b.share[2], 1).c_str());
        lines.emplace_back(line);
    }
    lines.emplace_back();
    lines.emplace_back("Share in its direction: of the upside pairs the changes above 0, of the");
    lines.emplace_back("downside pairs those below 0. The rows \"all\" hold every pair: the baseline.");
    return lines;
}

bool print_track_record_report(const std::vector<TrackBand>& bands, const TrackRecordRange& range, long pairs,
                               DayNumber market) {
    show_report_printing_box(" Print Expert Track Record ");
    initialise_report_printer();
    bool stopped = esc_pressed() == 1;
    if (!stopped) {
        print_report_page_title(TITLE, 30, 1, format_date_text(market));
        report_put(1, pairs_head_text(range, pairs).c_str());
        report_end_line();
        report_end_line();
        for (const std::string& line : track_record_table_lines(bands)) {
            report_put(1, line.c_str());
            report_end_line();
            // Esc is polled after each line, so a stop comes between lines and skips the chart
            // too. Once the chart has begun it is printed to its end.
            if (esc_pressed() == 1) {
                stopped = true;
                break;
            }
        }
    }
    if (!stopped) {
        report_end_line();
        print_chart(bands);
    }
    // Sent after a stop as well, so that a half-printed page is ejected and the next job starts on
    // a fresh one.
    printer_ff();
    return !stopped;
}

long run_track_record(const std::string& data_path, DayNumber market, int text_mode) {
    TrackRecordRange range = default_track_record_range(market);
    // Leaves before the cursor is hidden, so there is nothing to restore on this path.
    if (!ask_track_record_range(range, market)) return -1;
    hide_report_cursor();
    RunScreen screen;
    screen.draw(range);
    std::vector<TrackRecordRow> rows;
    // The callback does two jobs for each report of progress: it redraws the screen and polls Esc,
    // answering false to end the run.
    const TrackRecordResult result = compute_track_record(
        data_path, range, market, rows, [&](size_t done, size_t total, const std::string& ticker) {
            screen.show(done, total, ticker);
            return esc_pressed() != 1;
        });
    // Stays -1 for a missing list and for a stopped run; a finished run without pairs returns 0,
    // so callers can tell them apart.
    long pairs = -1;
    if (result == TrackRecordResult::no_list) {
        report_prompt("The security list cannot be opened. Press any key to go on.");
        int code = 0;
        read_key(code);
    } else if (result == TrackRecordResult::done) {
        pairs = static_cast<long>(rows.size());
        const std::vector<TrackBand> bands = summarise_track_record(rows);
        report_prompt(REPORT_CHOICE_PROMPT);
        const int key = read_report_key(true, false);
        // P prints at once, and S prints if P was the key that ended the display; other keys
        // finish without printing.
        if (key == 'P' || (key == 'S' && show_track_record(bands, range, pairs, text_mode) == 'P'))
            print_track_record_report(bands, range, pairs, market);
    }
    restore_report_cursor();
    return pairs;
}

}  // namespace tw
