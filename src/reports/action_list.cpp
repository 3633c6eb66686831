// The action list.
#include "reports/action_list.h"

#include "analysis/expert.h"
#include "analysis/history.h"
#include "printing/printer.h"
#include "reports/expert_analysis.h"
#include "reports/report_common.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/price_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Builds the list of securities whose turn signal is supported by their ratings, then prints it or
// shows it in pages of 20. run_action_list visits the rated securities, writes each on a progress
// row and keeps those that pass as ActionEntry texts. Screen pages and printed pages both work
// from these stored texts, so nothing is rated again for output. The signal it tests has the form
// rated_action_signal returns: a direction with a supporting and an opposing percentage.
constexpr int SCREEN_PAGE_ENTRIES = 20;

void draw_progress_screen() {
    draw_report_progress_frame(" Action List ", 13, 51);
    report_text(1, 2, "ticker  op");
    report_text(1, 15, "name");
    report_text(1, 53, "signal er      price");
}

void print_heading(int page, DayNumber date) {
    print_report_page_title("Action List", 34, page, format_date_text(date));
    report_put(5, "Ticker   Op Name");
    report_put(53, "Signal ER      Price");
    report_end_line();
}

void draw_page(const std::vector<ActionEntry>& list, size_t first) {
    // Blanks all 20 rows, so a short last page leaves nothing of the page before. Columns 13 and
    // 51 are skipped because the dividing lines stand there.
    for (int row = 3; row <= 22; ++row) {
        report_blank(row, 2, 12);
        report_blank(row, 14, 50);
        report_blank(row, 52, 78);
    }
    for (size_t i = first; i < list.size() && i < first + SCREEN_PAGE_ENTRIES; ++i) {
        const int row = 3 + static_cast<int>(i - first);
        const ActionEntry& e = list[i];
        report_text(row, 2, e.ticker);
        report_text(row, 11, e.options);
        report_text(row, 15, e.name);
        report_text(row, 54, e.direction);
        report_text(row, 60, e.rating_text);
        report_text(row, 68, e.price_text);
    }
}

// P prints the list and ends, Esc ends.
void wait_print_or_escape(DayNumber date, const std::vector<ActionEntry>& list) {
    report_prompt(REPORT_SHORT_PROMPT);
    if (read_report_key(false, false) == 'P') print_action_list(date, list, 1);
}

}  // namespace

const char* action_star_mark(int percent) {
    // Three-digit 100 gets one blank and two-digit ratings get two, so the stars line up: 98 and
    // 99 also get two stars, 95 to 97 one.
    if (percent == 100) return " **";
    if (percent > 97) return "  **";
    if (percent > 94) return "  *";
    return "";
}

ActionSignal rated_action_signal(const History& h, int count, const RecentRatings& ratings) {
    ActionSignal result;
    const int day = LAST_DAY;
    int16_t signal = 0;
    phase_turn_signal(h, day, signal);
    if (signal != 1 && signal != 2) return result;

    float best = 0, opposition = 0, first_opposing = 0;
    int best_age = 0, opposition_age = 0;
    // Walks back from the latest day, k being the age in days, and ends after count days or at the
    // first rated day.
    for (int k = 0; k < count && day - k >= ratings.first_day; ++k) {
        const Posterior& p = ratings.of(day - k);
        const float supporting = signal == 1 ? p.up : p.down;
        const float opposing = signal == 1 ? p.down : p.up;
        // The strict comparison keeps the most recent day among equal ratings.
        if (supporting > best) {
            best = supporting;
            best_age = k;
        }
        if (opposing > opposition) {
            opposition = opposing;
            opposition_age = k;
        }
        // The opposing figure reported is the latest day's, while the supporting one is the best
        // of the whole span.
        if (k == 0) first_opposing = opposing;
    }
    // The signal falls only when the opposition was both stronger and later: support of .90 three
    // days ago against opposition of .95 today cancels it, but opposition of .95 five days ago
    // against support of .90 today does not.
    if (opposition > best && best_age > opposition_age) signal = 0;
    result.signal = signal;
    result.supporting = truncate_int(static_cast<double>(best) * 100.0 + 0.5);
    result.opposing = truncate_int(static_cast<double>(first_opposing) * 100.0 + 0.5);
    return result;
}

void print_action_list(DayNumber date, const std::vector<ActionEntry>& list, int initialise_printer) {
    // Returning before the box and the closing form feed keeps an empty list from ejecting a blank
    // page.
    if (list.empty()) return;
    show_report_printing_box(" Print Action List Report ");
    if (initialise_printer) initialise_report_printer();
    int page = 1;
    int lines = 0;
    print_report_pages(
        list.size(), [&](int next) { print_heading(next, date); },
        [&](size_t i) {
            const ActionEntry& e = list[i];
            report_put(5, e.ticker.c_str());
            report_put(14, e.options.c_str());
            report_put(17, e.name.c_str());
            report_put(54, e.direction.c_str());
            report_put(60, e.rating_text.c_str());
            report_put(68, e.price_text.c_str());
            report_end_line();
        },
        page, lines);
    // Sent whatever the page loop returned, so after Esc the partly printed page is still ejected.
    printer_ff();
}

void show_action_list(DayNumber date, const std::vector<ActionEntry>& list) {
    const int count = static_cast<int>(list.size());
    // No page is drawn here, since run_action_list has already written these entries on its
    // progress rows.
    if (count < SCREEN_PAGE_ENTRIES) {
        wait_print_or_escape(date, list);
        return;
    }
    if (count == SCREEN_PAGE_ENTRIES) {
        draw_page(list, 0);
        wait_print_or_escape(date, list);
        return;
    }
    // Rounds up: 41 entries give (41 + 19) / 20 = 3 pages, the last starting at index 40.
    const int pages = (count + SCREEN_PAGE_ENTRIES - 1) / SCREEN_PAGE_ENTRIES;
    const int key = page_report_screen(pages, REPORT_LAST_PAGE_PROMPT, [&](int page) {
        draw_page(list, static_cast<size_t>(page - 1) * SCREEN_PAGE_ENTRIES);
        return true;
    });
    if (key == 'P') print_action_list(date, list, 1);
}

int run_action_list(const std::string& data_path, int interactive, DayNumber market) {
    hide_report_cursor();
    draw_progress_screen();

    std::vector<ActionEntry> list;
    DayNumber report_date = REPORT_DATE_NONE;
    begin_security_ratings(data_path, market);
    const bool opened = open_existing_security_list(data_path);
    ProgressRows rows;
    rows.first = 3;
    rows.last = 22;
    rows.row = 3;
    rows.line_columns[0] = 13;
    rows.line_columns[1] = 51;

    // A list that cannot be opened does not count as stopped: the run goes on with no entries and
    // returns 0.
    const bool stopped =
        opened &&
        !visit_security_ratings(data_path, market, [&](const SecurityRecord& record, const SecurityRating& rated) {
            const int row = rows.row;
            blank_cells(row, 2, 45);
            report_frame_char(row, 13, 0xB3);
            report_text(row, 2, record.ticker);
            report_text(row, 11, record.options);
            report_text(row, 15, record.name);
            if (rated.loaded) {
                // The latest date over all loaded securities, listed or not, becomes the report
                // date.
                if (rated.last > report_date) report_date = rated.last;
                const ActionSignal& s = rated.action;
                if ((s.signal == 1 || s.signal == 2) && s.supporting > s.opposing) {
                    ActionEntry e;
                    e.ticker = record.ticker;
                    e.options = record.options;
                    e.name = record.name;
                    e.direction = s.signal == 1 ? "UP" : "DOWN";
                    e.rating_text = decimal_text(s.supporting) + action_star_mark(s.supporting);
                    char price[PRICE_TEXT_SIZE] = {};
                    format_price_column(rated.close, PRICE_COLUMN_WIDTH, price);
                    e.price_text = price;
                    report_text(row, 54, e.direction);
                    report_text(row, 60, e.rating_text);
                    report_text(row, 68, e.price_text);
                    list.push_back(std::move(e));
                    advance_progress_row(rows);
                }
            }
            // Uses rows.row again, not row: after a listed entry this clears the next row,
            // otherwise it wipes the ticker and name of the security just passed over.
            report_blank(rows.row, 2, 12);
            report_blank(rows.row, 14, 49);
        });

    if (!stopped) {
        if (interactive) {
            const bool few = list.size() < SCREEN_PAGE_ENTRIES;
            report_prompt(few ? REPORT_SHORT_PROMPT : REPORT_CHOICE_PROMPT);
            const int key = read_report_key(true, false);
            if (key == 'P') {
                print_action_list(report_date, list, 1);
            } else if (key == 'S') {
                show_action_list(report_date, list);
            }
        } else {
            // A non-interactive run passes 0, so the printer keeps the state it already has.
            print_action_list(report_date, list, 0);
        }
    }
    if (opened) close_keyed_list();
    restore_report_cursor();
    return stopped ? -1 : static_cast<int>(list.size());
}

}  // namespace tw
