// The stock chart operation and its printed page.
#include "graphics/chart_print.h"

#include <cstring>
#include <string>

#include "analysis/history.h"
#include "graphics/chart_panels.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "storage/price_file.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {
namespace {

constexpr int STOCK_CHARTS_HELP = 89;
// The notice of a print job that lost bytes.
constexpr int MESSAGE_PRINT_FAILED = 240;
constexpr int NAME_ROW = 9;
constexpr int PRINTING_ROW = 12;
constexpr int PRINTING_COLUMN = 32;
constexpr const char* PRINTING_TEXT = "Printing.....";
// Foreground colours 16 to 31 blink.
constexpr int BLINKING = 16;

bool laserjet() { return printer_kind() == PrinterKind::laserjet; }

void send_escape(const char* rest) {
    printer_esc();
    printer_put_text(rest);
}

// The six indicator panels below the price panel, in print order.
enum class Indicator {
    accumulation,
    volume_oscillator,
    relative_strength,
    price_phase,
    stochastic,
    on_balance_volume
};

struct IndicatorPanel {
    Indicator indicator;
    const char* title;  // dot-matrix only
};

constexpr IndicatorPanel INDICATOR_PANELS[] = {
    {Indicator::accumulation, "     Accumulation Percentage"},
    {Indicator::volume_oscillator, "     Volume Oscillator"},
    {Indicator::relative_strength, "     Relative Strength Index"},
    {Indicator::price_phase, "     Price Phase Indicator "},
    {Indicator::stochastic, "     21 Day Stochastic"},
    {Indicator::on_balance_volume, "     On-Balance Volume"},
};

// The first switch fills the series and the second picks the way it is drawn. An indicator added
// to the enum needs a case in the first, or its zeroed series prints as a bare centre line;
// without one in the second it becomes a histogram.
void print_indicator_panel(const History& h, const IndicatorPanel& panel, DayNumber reference_day) {
    ChartSeries series{};
    switch (panel.indicator) {
        case Indicator::accumulation: chart_accumulation_series(h, series); break;
        case Indicator::volume_oscillator: chart_volume_oscillator_series(h, series); break;
        case Indicator::relative_strength: chart_relative_strength_series(h, series); break;
        case Indicator::price_phase: chart_price_phase_series(h, series); break;
        case Indicator::stochastic: chart_stochastic_series(h, series); break;
        case Indicator::on_balance_volume: chart_on_balance_volume_series(h, series); break;
    }
    strip_separator();
    if (!laserjet()) {
        printer_put_text(panel.title);
        printer_cr();
        printer_lf();
    }
    switch (panel.indicator) {
        case Indicator::relative_strength:
            // A value of 70 falls on the upper dotted row: 30 / (100 / 88) + 0.5 = 26.9, truncated
            // to 26.
            draw_line_panel(reference_day, series, LinePanelKind::fixed_percent, 26, 63);
            break;
        case Indicator::stochastic:
            // Here the upper dotted row is that of 80: 17.6 + 0.5 = 18.1, truncated to 18.
            draw_line_panel(reference_day, series, LinePanelKind::fixed_percent, 18, 71);
            break;
        case Indicator::on_balance_volume:
            // The two zeros are placeholders, since a scaled panel has no reference rows.
            draw_line_panel(reference_day, series, LinePanelKind::scaled, 0, 0);
            break;
        default: draw_histogram_panel(reference_day, series); break;
    }
}

// Blanks the security's name and "Printing....." again.
void clear_chart_status() {
    // The widths have to cover what chart_security wrote: columns 17 to 63 for the name, and the
    // 13 characters of PRINTING_TEXT.
    blank_cells(NAME_ROW, 17, 47);
    blank_cells(PRINTING_ROW, PRINTING_COLUMN, 13);
}

// Each chart is a print job of its own, finished (and made a PDF) as soon as its page is
// out; the prompt row then says where it went.
void chart_security(const std::string& data_path, const char* ticker, DayNumber market) {
    // A typed ticker names a file only when it is letters and digits with at most one "-".
    const std::string typed = ticker;
    if (!is_valid_ticker(ticker)) {
        refuse_value(typed + " is not a ticker symbol.");
        return;
    }
    PriceHeader header;
    const int handle = open_price_file(data_path + ticker, &header);
    if (handle < 0) {
        refuse_value("No price file for " + typed + " in the data folder.");
        return;
    }
    // From here on the open handle must be closed once on each way out: here, inside
    // load_chart_history when that fails, or after the page is printed.
    if (market < header.first_date) {
        dos_close(handle);
        refuse_value(typed + " has no days up to the market date.");
        return;
    }
    const ColourScheme& c = colour_scheme;
    set_cursor_shape(1, 6, 7);
    const int name_length = static_cast<int>(std::strlen(header.name));
    // Centres the name within the box; a name of 20 characters starts at column 14 + 16 = 30.
    write_at(NAME_ROW, (48 - name_length) / 2 + 16, c.field_display.fg, c.field_display.bg, header.name);
    // Masking with 15 first drops a blink already set in the scheme, so the sum stays within 16 to
    // 31. Colour 7 becomes 23, and 23 stays 23.
    write_at(PRINTING_ROW, PRINTING_COLUMN, (c.field_display.fg & 15) + BLINKING, c.screen.bg, PRINTING_TEXT);
    History history{};
    if (!load_chart_history(history, handle, header.first_date, market)) {
        // Nothing is printed (no job is started for it): the status lines do not stay.
        clear_chart_status();
        refuse_value(typed + " has too few days for a chart.");
        return;
    }
    printer_init(0);
    // A chart stopped with Esc returns false but still runs through the steps below, so its job is
    // ended and the user learns where the printed part went.
    const bool whole = print_chart_page(history, ticker, header.name);
    clear_chart_status();
    dos_close(handle);
    // The job must be ended before its result is known; the place is asked for only when that
    // succeeded.
    if (printer_end_job() != 0) {
        show_message(MESSAGE_PRINT_FAILED);
        return;
    }
    const std::string place = printer_last_job_place();
    show_notice_line(whole ? "Chart of " + typed + " printed to " + place
                           : "Chart of " + typed + " stopped; the part printed went to " + place);
}

}  // namespace

// On failure the handle has been closed here and the caller must not close it again. On success it
// stays open and remains the caller's to close.
bool load_chart_history(History& h, int handle, DayNumber first, DayNumber market) {
    WindowExtremes extremes;
    if (!fill_history_days(h, handle, first, market, CHART_DAYS, extremes)) {
        dos_close(handle);
        return false;
    }
    h.range_low = extremes.lowest_low;
    // The margin keeps the highest bar below the top edge and gives a flat price a range to divide
    // by. With a low of 40 and a high of 50.25 the range ends at 51.24, and the highest high lands
    // in row 12 of 136.
    h.range_high = static_cast<float>(static_cast<double>(extremes.highest_high) + 0.99);
    return true;
}

// Esc is looked at between the parts of the page, so a panel once begun is printed to its end.
// Whether stopped or not, control reaches the form feed and the printer reset at the bottom.
bool print_chart_page(const History& h, const char* ticker, const char* name) {
    // This one day supplies the start of the title's range, the tick alignment of each panel's
    // axis and the starting month of both month lines. It lies two positions before the first
    // plotted day.
    const DayNumber reference_day = h.day[CHART_REFERENCE_POSITION];
    if (laserjet()) {
        send_escape("E");
        send_escape("&l68fl2E");
    } else {
        printer_condensed_on();
        send_escape("1");
    }
    print_chart_header(reference_day, h.day[CHART_DAYS - 1]);
    bool stopped = esc_pressed() == 1;
    if (!stopped) {
        draw_price_panel(h, reference_day, ticker, name);
        print_month_line(h, reference_day);
        stopped = esc_pressed() == 1;
    }
    for (const IndicatorPanel& panel : INDICATOR_PANELS) {
        if (stopped) break;
        print_indicator_panel(h, panel, reference_day);
        // The month line and labels that finish the page hang on this panel, so it has to stay
        // last in INDICATOR_PANELS. Esc is not looked at after it: the page is complete by then
        // and counts as whole.
        if (panel.indicator == Indicator::on_balance_volume) {
            print_month_line(h, reference_day);
            if (laserjet()) print_chart_labels(h, ticker);
        } else {
            stopped = esc_pressed() == 1;
        }
    }
    // Ejects a partly printed page too, so the next job starts on a fresh sheet. The labels have
    // to be sent before this.
    printer_ff();
    if (laserjet()) send_escape("E");
    else printer_condensed_off();
    return !stopped;
}

void print_stock_chart(const std::string& data_path, DayNumber market) {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    draw_box(4, 16, 14, 64, 3, c.screen_box_border.fg, c.screen_box_border.bg, c.screen_box_title_fg,
             " Stock Charts ");
    write_at(7, 28, c.screen.fg, c.screen.bg, "Stock to chart:");
    FieldSpec field;
    field.row = 7;
    field.column = 44;
    field.width = PRICE_TICKER_WIDTH + 1;
    field.type = FIELD_TICKER;
    field.help = STOCK_CHARTS_HELP;
    field.prompt = "Enter the ticker symbol for the stock chart to be printed.";
    allocate_fields(&field, 1);
    // Without both field buffers the loop is not entered, and control goes straight to the
    // release.
    while (field.initial && field.result) {
        // Empties the field on each pass, so the ticker just charted is not offered again.
        std::memset(field.initial, 0, field.width);
        int key = 0;
        const int extended = edit_field(field, key);
        // Esc counts only as an ordinary key, with extended at 0. Other ways out of the field pass
        // the text to chart_security, which refuses what is not a ticker and returns here for
        // another try.
        if (extended == 0 && key == KEY_ESC) break;
        chart_security(data_path, field.result, market);
    }
    release_fields(&field, 1);
}

}  // namespace tw
