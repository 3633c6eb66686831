// The expert analysis and the long expert list.
#include "reports/expert_analysis.h"

#include <charconv>
#include <cstring>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "printing/printer.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Rates the securities of the list one at a time, keeps the strongest in a fixed ranking table and
// turns that table into a printed or paged report. During the walk each loaded security widens the
// column ranges and is offered to the sections; the report functions only read the finished table.
// The table must be reset before the first entry, and the list must stay open until the report is
// done, because each line looks up its name and options there. Relative columns are scaled only on
// output, since the ranges are final only after the walk.
struct SectionTitle {
    const char* text;
    int column;
};

// Titles of the short variant's sections 1 to 8, with their columns.
constexpr SectionTitle EXPERT_TITLES[EXPERT_SECTIONS] = {
    {"Upside Rating", 33},
    {"Price Changes", 33},
    {"Volume Accumulation", 30},
    {"Special Interest Group", 29},
    {"Downside Rating", 32},
    {"Volume Distribution", 30},
    {"Dow Jones Industrials - Upside Rating", 21},
    {"Dow Jones Industrials - Downside Rating", 20},
};
constexpr SectionTitle UPSIDE_TITLE = {"Upside Rating", 33};
constexpr SectionTitle DOWNSIDE_TITLE = {"Downside Rating", 32};

// Screen pages of the long variant: 10 rows each, five per section.
constexpr int LONG_SCREEN_ROWS = 10;
constexpr int LONG_SCREEN_PAGES = 10;

// The expert reports' own wording of the last-page prompt.
const char* const LAST_PAGE_PROMPT = "Press PgUp key to go to previous page, P key to print, or ESC key to exit.";

// The negated test also turns away NaN. Values of 1000 or more in either direction do not stretch
// the range, but their security can still be ranked, and its column may then scale to outside 0 to
// 100.
void widen(ColumnRange& range, float value) {
    if (!(value > -1000.0f && value < 1000.0f)) return;
    if (value > range.largest) range.largest = value;
    if (value < range.smallest) range.smallest = value;
}

// Fills in all but the key, which insert_ranked has already set. An entry may be reused from a
// security that was pushed out, so the ticker is cleared first; copying at most 8 characters
// leaves the ninth byte as the terminator.
void store_entry(RankingTable& table, int entry, float rating, const char* ticker, const SecurityRating& c) {
    if (entry < 0 || entry >= RANKING_SLOTS) return;
    RankedEntry& e = table.entry[entry];
    std::memset(e.ticker, 0, sizeof e.ticker);
    std::strncpy(e.ticker, ticker, sizeof e.ticker - 1);
    e.rating = rating;
    e.change_20 = c.change_20;
    e.change_125 = c.change_125;
    e.net_volume_pct = c.net_volume_pct;
    e.accumulation_pct = c.accumulation_pct;
    e.rsi = c.rsi;
}

// Key and rating are separate because a section can rank by one value and show another: section 2
// of the short variant ranks by change_20 but prints the upside rating.
void enter(RankingTable& table, int section, int size, float key, int sign, float rating, const char* ticker,
           const SecurityRating& c) {
    int entry = insert_ranked(table, section, size, key, sign);
    if (entry >= 0) store_entry(table, entry, rating, ticker, c);
}

// A posterior as a whole percentage on its progress row, rounded at the half hundredth.
// Formatted into a local buffer: this runs once or twice for every security of the list.
void show_percent(int row, int column, float posterior) {
    char text[16];
    // A posterior of 0.874 gives 87.9 and shows 87; 0.876 gives 88.1 and shows 88.
    const int value = truncate_int((static_cast<double>(posterior) + 0.005) * 100.0);
    // to_chars writes no terminator, so one byte of the buffer is held back for it.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    report_text(row, column, text);
}

// The progress screen of the run.
void draw_progress_screen(int long_list) {
    draw_report_progress_frame(long_list ? " Long Expert List " : " Expert Analysis ", 12, 51);
    report_text(1, 2, "ticker");
    report_text(1, 14, "name");
    report_text(1, 55, "up        down ");
}

void print_page_heading(int page, const char* title, int title_column, DayNumber date) {
    report_put(32, "ORV Trendwright");
    report_put(71, page == 1 ? "Page 1" : "Page 2");
    report_end_line();
    report_put(title_column, title);
    report_end_line();
    report_put(36, format_date_text(date));
    report_end_line();
    report_end_line();
    // Left open: the first section's leading empty line ends it.
    report_put(7, "Ticker   Op Name");
    report_put(55, "ER  RSI  Delta   Accum");
}

void print_report(const RankingTable& table, DayNumber date, int long_list) {
    show_report_printing_box(long_list ? " Print Long Expert List Report " : " Print Expert Analysis Report ");
    initialise_report_printer();
    const char* title = long_list ? "Long Expert List" : "Expert Analysis Report";
    const int title_column = long_list ? 32 : 29;
    const int size = long_list ? LONG_SECTION_SIZE : EXPERT_SECTION_SIZE;
    // The short variant prints sections 1 to 4 and then 5 to 8, the long one section 1 and then
    // section 2.
    const int per_page = long_list ? 1 : 4;
    bool stopped = esc_pressed() == 1;
    if (!stopped) {
        print_page_heading(1, title, title_column, date);
        for (int k = 1; k <= per_page && !stopped; ++k)
            stopped = print_ranking_section(table, k, size, 0, long_list) != 0;
        // Reached even when Esc stopped a section, so a page that was begun is ended.
        printer_ff();
    }
    if (!stopped) {
        print_page_heading(2, title, title_column, date);
        for (int k = per_page + 1; k <= 2 * per_page && !stopped; ++k)
            stopped = print_ranking_section(table, k, size, 0, long_list) != 0;
    }
    printer_ff();
}

}  // namespace

// Needed before the first insert: the slot array has no default values, and insert_ranked
// recognises a free slot only by -1.
void reset_ranking(RankingTable& table) {
    for (int i = 0; i < RANKING_SLOTS; ++i) {
        table.slot[i] = -1;
        table.entry[i] = RankedEntry{};
    }
    table.change_20 = ColumnRange{};
    table.change_125 = ColumnRange{};
    table.net_volume = ColumnRange{};
    table.accumulation = ColumnRange{};
}

// An insertion sort within one section. Only slot numbers move; the entries stay where they are.
// Multiplying by the sign lets one descending order serve both directions: with sign -1 a key of
// -8 counts as 8 and ranks before -3.
int insert_ranked(RankingTable& table, int section, int size, float key, int sign) {
    if (section < 1 || size < 1 || section * size > RANKING_SLOTS) return -1;
    const float s = key * static_cast<float>(sign);
    const int b = (section - 1) * size;
    const int e = b + size - 1;
    int entry;
    // An empty last slot means the section still has room. Filled slots and used entry numbers
    // both run from b without gaps, so b + filled is the next unused entry: with size 12, section
    // 2 starts at 12, and after three inserts the next entry is 15.
    if (table.slot[e] == -1) {
        int filled = 0;
        for (int i = b; i <= e; ++i)
            if (table.slot[i] != -1) ++filled;
        entry = b + filled;
    } else {
        // A full section gives up its weakest entry, whose number the newcomer takes over. A key
        // equal to the weakest is admitted and replaces it.
        entry = table.slot[e];
        if (table.entry[entry].key * static_cast<float>(sign) > s) return -1;
    }
    table.entry[entry].key = key;
    // Starts one above the last slot, which is either empty or holds the number being reused.
    // Weaker entries shift down one slot; empty slots are passed over.
    int i = e - 1;
    for (; i >= b; --i) {
        const int16_t current = table.slot[i];
        if (current == -1) continue;
        // Stopping on equality keeps the earlier security ahead of a later one with the same key.
        if (table.entry[current].key * static_cast<float>(sign) >= s) break;
        table.slot[i + 1] = current;
    }
    table.slot[i + 1] = static_cast<int16_t>(entry);
    return entry;
}

// A rise from 40 to 50 gives 25. The negated comparison also returns 0 for a NaN close. `days`
// must not exceed LAST_DAY, or the index would fall before the array.
float price_change(const History& h, int days) {
    const float old_close = h.close[LAST_DAY - days];
    if (!(old_close >= 1.0f)) return 0.0f;
    return static_cast<float>((static_cast<double>(h.close[LAST_DAY]) / old_close - 1.0) * 100.0);
}

// The ranges are widened before any section is tried, so they cover securities that no section
// admits. One security can enter several sections, each holding its own copy of the columns.
void enter_security_results(RankingTable& table, int long_list, float up, float down, const SecurityRecord& record,
                            const SecurityRating& c) {
    widen(table.change_20, c.change_20);
    widen(table.change_125, c.change_125);
    widen(table.net_volume, c.net_volume_pct);
    widen(table.accumulation, c.accumulation_pct);

    const char* ticker = record.ticker;
    if (long_list) {
        enter(table, 1, LONG_SECTION_SIZE, up, 1, up, ticker, c);
        enter(table, 2, LONG_SECTION_SIZE, down, 1, down, ticker, c);
        return;
    }
    const int n = EXPERT_SECTION_SIZE;
    const bool special = std::strcmp(record.group, "SP") == 0;
    const bool dow = std::strcmp(record.group, "DJ") == 0;
    enter(table, 1, n, up, 1, up, ticker, c);
    enter(table, 2, n, c.change_20, 1, up, ticker, c);
    enter(table, 3, n, c.accumulation_pct, 1, up, ticker, c);
    if (special) enter(table, 4, n, up, 1, up, ticker, c);
    enter(table, 5, n, down, 1, down, ticker, c);
    // Sign -1 puts the most negative accumulation first, while the line shows the downside rating.
    enter(table, 6, n, c.accumulation_pct, -1, down, ticker, c);
    if (dow) {
        enter(table, 7, n, up, 1, up, ticker, c);
        enter(table, 8, n, down, 1, down, ticker, c);
    }
}

// With a range of -10 to 30, a value of 0 gives 10 / 40 x 100 + 0.5 = 25.5, so 25. The equality
// test avoids a division by zero, as when only one security was rated.
int scale_to_range(float x, float largest, float smallest) {
    if (largest == smallest) return 100;
    return truncate_int((static_cast<double>(x) - smallest) / (static_cast<double>(largest) - smallest) * 100.0 +
                        0.5);
}

int print_ranking_section(const RankingTable& table, int section, int size, int to_screen, int long_list) {
    SectionTitle title;
    if (long_list) {
        // On the screen a section is a page of 10 rows, so pages 1 to 5 cover slots 0 to 49, the
        // upside half, and pages 6 to 10 cover slots 50 to 99.
        const bool upside = to_screen ? section <= LONG_SCREEN_PAGES / 2 : section == 1;
        title = upside ? UPSIDE_TITLE : DOWNSIDE_TITLE;
    } else {
        if (section < 1 || section > EXPERT_SECTIONS) return 0;
        title = EXPERT_TITLES[section - 1];
    }
    // Keeps the slot loop below inside the table.
    if (section < 1 || section * size > RANKING_SLOTS) return 0;
    if (to_screen) {
        report_text(6, title.column, title.text);
    } else {
        report_end_line();
        report_put(title.column, title.text);
        report_end_line();
        report_end_line();
    }
    // Screen columns; the printout puts everything two columns further right.
    const int shift = to_screen ? 0 : 2;
    int row = 8;
    for (int slot = (section - 1) * size; slot < section * size; ++slot) {
        const int16_t number = table.slot[slot];
        // Filled slots come first, so the first empty one ends the section.
        if (number == -1) break;
        const RankedEntry& e = table.entry[number];
        SecurityRecord record;
        // The entry keeps only the ticker; options and name are read from the list again for each
        // line.
        find_security(e.ticker, record);
        const std::string columns[9] = {
            e.ticker,
            record.options,
            record.name,
            decimal_text(truncate_int(e.rating)),
            decimal_text(truncate_int(e.rsi)),
            decimal_text(scale_to_range(e.change_20, table.change_20.largest, table.change_20.smallest)),
            decimal_text(scale_to_range(e.change_125, table.change_125.largest, table.change_125.smallest)),
            decimal_text(scale_to_range(e.net_volume_pct, table.net_volume.largest, table.net_volume.smallest)),
            decimal_text(
                scale_to_range(e.accumulation_pct, table.accumulation.largest, table.accumulation.smallest)),
        };
        // Matches `columns` index by index. The rating goes to column 53 on the screen and 55 on
        // paper, under the "er" of each heading.
        static constexpr int COLUMNS[9] = {5, 14, 17, 53, 57, 61, 65, 69, 73};
        for (int c = 0; c < 9; ++c) {
            if (to_screen) {
                report_text(row, COLUMNS[c], columns[c]);
            } else {
                report_put(COLUMNS[c] + shift, columns[c].c_str());
            }
        }
        if (to_screen) {
            ++row;
        } else {
            report_end_line();
        }
        if (esc_pressed() == 1) return 1;
    }
    return 0;
}

void print_expert_report(const RankingTable& table, DayNumber date) { print_report(table, date, 0); }

void print_long_expert_report(const RankingTable& table, DayNumber date) { print_report(table, date, 1); }

void show_expert_report(const RankingTable& table, DayNumber date, int long_list) {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    report_text(0, 31, "ORV Trendwright");
    report_frame(1, 23, 0, 79, long_list ? " Long Expert List Report " : " Expert Analysis Report ");
    report_text(2, 35, format_date_text(date));
    report_separator(4);
    report_text(3, 5, "ticker   op name");
    report_text(3, 53, "er  rsi  delta   accum");

    const int pages = long_list ? LONG_SCREEN_PAGES : EXPERT_SECTIONS;
    const int size = long_list ? LONG_SCREEN_ROWS : EXPERT_SECTION_SIZE;
    // The callback clears the inside of the frame before drawing, so a shorter page leaves no rows
    // of the previous one. It returns false when Esc interrupted the drawing.
    const int key = page_report_screen(pages, LAST_PAGE_PROMPT, [&](int page) {
        clear_window(0, colour_scheme.screen.fg, colour_scheme.screen.bg, 6, 1, 22, 78, 0);
        return print_ranking_section(table, page, size, 1, long_list) == 0;
    });
    if (key == 'P') print_report(table, date, long_list);
}

int run_expert_analysis(const std::string& data_path, int long_list, int interactive, DayNumber market) {
    hide_report_cursor();
    draw_progress_screen(long_list);
    // The run's own ranking, filled as the securities are rated.
    RankingTable table;
    reset_ranking(table);

    DayNumber report_date = REPORT_DATE_NONE;
    begin_security_ratings(data_path, market);
    int rated = 0;
    const bool opened = open_existing_security_list(data_path);
    ProgressRows rows;
    rows.first = 3;
    rows.last = 22;
    rows.row = 2;  // advanced before the first security is shown
    rows.line_columns[0] = 12;
    rows.line_columns[1] = 51;

    // A list that could not be opened does not count as stopped: the report step still runs, with
    // an empty table.
    const bool stopped = opened &&
                         !visit_security_ratings(
                             data_path, market, [&](const SecurityRecord& record, const SecurityRating& r) {
                                 advance_progress_row(rows);
                                 report_text(rows.row, 2, record.ticker);
                                 report_text(rows.row, 14, record.name);
                                 // A security that was not loaded still takes a progress row, but
                                 // is neither ranked nor counted.
                                 if (r.loaded) {
                                     show_percent(rows.row, 55, r.up);
                                     show_percent(rows.row, 66, r.down);
                                     const float up = rating_value(r.up);
                                     const float down = rating_value(r.down);
                                     enter_security_results(table, long_list, up, down, record, r);
                                     // The report carries the newest last day found among the
                                     // rated securities.
                                     if (r.last > report_date) report_date = r.last;
                                     ++rated;
                                 }
                             });

    if (!stopped) {
        if (interactive) {
            report_prompt(REPORT_CHOICE_PROMPT);
            const int key = read_report_key(true, false);
            if (key == 'P') {
                print_report(table, report_date, long_list);
            } else if (key == 'S') {
                show_expert_report(table, report_date, long_list);
            }
        } else {
            print_report(table, report_date, long_list);
        }
    }
    // Closed only after the report, whose lines still look up securities in the list.
    if (opened) close_keyed_list();
    restore_report_cursor();
    // Only Esc during the walk gives -1; leaving the prompt or stopping the printout still returns
    // the count.
    return stopped ? -1 : rated;
}

}  // namespace tw
