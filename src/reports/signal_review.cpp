// The signal review.
#include "reports/signal_review.h"

#include <cstring>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/worker_pool.h"
#include "printing/printer.h"
#include "reports/expert_analysis.h"
#include "reports/list_jobs.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/price_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Walks the security list, looks for a strong up or down rating in the newest days of a price
// history, and reports it with its confirmation, the price change since and a closing success
// percentage. A run prepares a job per security, lets a worker read and review a window of the
// price file, then finishes the job on the run's thread, where the screen rows, the entry list and
// the counters are changed without locks. A review needs the standard indicators first, then the
// ratings, then the search and the gain. The entries hold finished texts, so the paged display and
// the printout work from the list alone.
constexpr int SCREEN_PAGE_ENTRIES = 16;
// A run with fewer listed securities asks only for P or Esc.
constexpr int SHORT_LIST = 19;
constexpr const char* EFFECTIVENESS_TITLE = "Confirmed signal effectiveness";

bool is_none(const char* effectiveness) { return std::strcmp(effectiveness, "None") == 0; }

std::string price_text(float price, int width = PRICE_COLUMN_WIDTH) {
    char text[PRICE_TEXT_SIZE] = {};
    format_price_column(price, width, text);
    return text;
}

// The current price is followed straight by the gain, whose minus sign has no blank of
// its own: a decimal text right-aligned in the whole column would run into it
// ("234.5637-1"), so it ends one column short. A fraction starts on the column as ever.
std::string current_price_text(float price) { return price_text(price, PRICE_COLUMN_WIDTH - 1); }

// The effectiveness line on a screen row. The run screen puts the percent at column 75
// and "None" at 74; the report display puts either at 75. The value field is blanked
// first, so the display's "None" over the run's leaves no stray letter at column 74.
void show_effectiveness(int row, const char* effectiveness, bool run_screen) {
    report_text(row, 2, EFFECTIVENESS_TITLE);
    report_blank(row, 74, 78);
    report_text(row, run_screen && is_none(effectiveness) ? 74 : 75, effectiveness);
}

// The columns must stay those that the finish step of run_signal_review writes, since both fill
// the same frame under the same heading.
void show_entry(int row, const ReviewEntry& e) {
    report_text(row, 2, e.ticker);
    report_text(row, 11, e.direction);
    report_text(row, 18, e.rating_text);
    report_text(row, 24, e.signal_date);
    report_text(row, 33, e.signal_price);
    report_text(row, 44, e.confirm_date);
    report_text(row, 53, e.confirm_price);
    report_text(row, 64, e.current_price);
    report_text(row, 74, e.gain_text);
}

void print_heading(int page, DayNumber date) {
    print_report_page_title("Signal Review", 33, page, format_date_text(date));
    report_put(6, "Ticker  Signal ER   Date    Price      Confirm Price      Current  Gain %");
    report_end_line();
}

// Row 2 stays free for the report date, and rows 5 to 22 for the entries. The paged display draws
// no frame of its own and relies on this one still being there.
void draw_run_screen() {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    report_text(0, 32, "ORV Trendwright");
    report_frame(1, 23, 0, 79, " Signal Review ");
    report_separator(4);
    report_text(3, 2, "ticker  signal  er    date     price      confirm  price      current  gain %");
}

}  // namespace

// Turns the day into text, reads the parts back, writes them in the written layout and cuts that
// at the first comma, which drops the year. If either conversion fails the result is an empty
// text, so the column stays blank.
std::string short_date_text(DayNumber day) {
    int year = 0, month = 0, day_of_month = 0;
    char text[32] = {};
    if (read_date_parts(format_date_text(day), year, month, day_of_month) != 0) return "";
    if (format_date(text, year, month, day_of_month, DATE_LAYOUT_WRITTEN) != 0) return "";
    char* comma = std::strchr(text, ',');
    if (comma != nullptr) *comma = 0;
    return text;
}

ConfirmedSignal search_confirmed_signal(History& h, int count) {
    run_standard_indicators(h);
    return search_computed_signal(h, count);
}

ConfirmedSignal search_computed_signal(const History& h, int count) {
    // The ratings must cover the same count of days that the search then scans.
    RecentRatings ratings;
    rate_recent_days(h, count, ratings);
    return search_rated_signal(h, count, ratings);
}

// Finds the oldest day in range with a rating above the threshold, then walks on from it until a
// phase turn confirms the direction or the window ends. On the way a rating for the other
// direction that is at least as strong takes the signal over. With no strong day the result keeps
// direction 0 and rating 0.
ConfirmedSignal search_rated_signal(const History& h, int count, const RecentRatings& ratings) {
    ConfirmedSignal result;
    int16_t phase_turn = 0;
    double threshold_probability = 0;
    // With a window of 166 days a count of 10 starts at position 156 and covers 156 to 165. The
    // two limits below move the start later when count reaches too far back or the ratings begin
    // later.
    int t = ANALYSIS_DAYS - count;
    if (t < WINDOW_START + 1) t = WINDOW_START + 1;
    if (t < ratings.first_day) t = ratings.first_day;
    for (; t <= LAST_DAY; ++t) {
        const Posterior& p = ratings.of(t);
        // Up is tested first, so it wins if both probabilities are above the threshold.
        const bool up = static_cast<double>(p.up) > SIGNAL_THRESHOLD;
        if (!up && !(static_cast<double>(p.down) > SIGNAL_THRESHOLD)) continue;
        result.signal_day = t;
        result.direction = up ? 1 : 2;
        float r = up ? p.up : p.down;
        bool confirmed = false;
        // This loop advances the same t as the outer one, which is left for good afterwards: one
        // search gives one signal at most.
        while (!confirmed && t <= LAST_DAY) {
            phase_turn_signal(h, t, phase_turn);
            // Phase turns use the same codes as the direction, 1 for up and 2 for down. The
            // signal's own day is tested too, so a signal can be confirmed on the day it appears.
            if (phase_turn == result.direction) {
                confirmed = true;
                result.confirm_day = t;
            }
            ++t;
            // The loop condition is checked only at the top, so without this the rating after the
            // last day would be read.
            if (t > LAST_DAY) break;
            const Posterior& next = ratings.of(t);
            // An equal rating is enough: after an up signal of 0.98, a later down rating of 0.98
            // replaces it and one of 0.97 does not. A stronger day in the same direction changes
            // nothing, so the signal keeps its earlier day and rating.
            if (result.direction == 1 && next.down >= r) {
                result.signal_day = t;
                result.direction = 2;
                r = next.down;
            } else if (result.direction == 2 && next.up >= r) {
                result.signal_day = t;
                result.direction = 1;
                r = next.up;
            }
        }
        threshold_probability = r;
        break;
    }
    // Adding 0.5 before the cut rounds to the nearest percent: 0.9763 gives 98.13 and so 98.
    result.rating = truncate_int(threshold_probability * 100.0 + 0.5);
    return result;
}

// The gain is set to 0 before the checks, so a caller that gets false still has a defined value.
bool review_gain(const History& h, int from, int direction, int& gain) {
    gain = 0;
    if (from < 0 || from > LAST_DAY) return false;
    const float base = h.close[from];
    // A blank-record day has no close to measure from.
    if (base == 0.0f) return false;
    // From a close of 50 to 53 this is 6.5 cut to 6. For a down signal the same rise counts as -6,
    // as the sign is turned after rounding.
    gain = truncate_int((static_cast<double>(h.close[LAST_DAY]) / base - 1.0) * 100.0 + 0.5);
    if (direction == 2) gain = -gain;
    return true;
}

void print_signal_review(DayNumber date, int /*confirmed*/, const char* effectiveness,
                         const std::vector<ReviewEntry>& list) {
    // Leaves before the printer is touched, so an empty list does not even eject a page.
    if (list.empty()) return;
    show_report_printing_box(" Print Signal Review Report ");
    initialise_report_printer();
    int page = 1;
    int lines = 0;
    const bool done = print_report_pages(
        list.size(), [&](int next) { print_heading(next, date); },
        [&](size_t i) {
            const ReviewEntry& e = list[i];
            report_put(6, e.ticker.c_str());
            report_put(15, e.direction.c_str());
            report_put(21, e.rating_text.c_str());
            report_put(26, e.signal_date.c_str());
            report_put(34, e.signal_price.c_str());
            report_put(45, e.confirm_date.c_str());
            report_put(53, e.confirm_price.c_str());
            report_put(64, e.current_price.c_str());
            report_put(74, e.gain_text.c_str());
            report_end_line();
        },
        page, lines);
    if (done) {
        // The closing line is not part of the page loop, so a page that is already full has to be
        // ended here, with the next page number and a heading of its own.
        if (lines > REPORT_PAGE_LINES - 1) {
            printer_ff();
            print_heading(++page, date);
        }
        report_end_line();
        report_put(6, EFFECTIVENESS_TITLE);
        report_put(is_none(effectiveness) ? 74 : 75, effectiveness);
        report_end_line();
    }
    // Also reached when the page loop did not finish, so a partly printed page is still ejected.
    printer_ff();
}

void show_signal_review(DayNumber date, int confirmed, const char* effectiveness,
                        const std::vector<ReviewEntry>& list) {
    const int count = static_cast<int>(list.size());
    // A list this short still stands whole on the run screen, so only the prompt and the closing
    // line are written again.
    if (count <= SCREEN_PAGE_ENTRIES) {
        report_prompt(REPORT_SHORT_PROMPT);
        // Entries start at row 5, so n of them end at row n + 4 and one row stays blank. With 16
        // entries the line lands on row 22, the last one inside the frame.
        show_effectiveness(count + 6, effectiveness, false);
        if (read_report_key(false, false) == 'P') print_signal_review(date, confirmed, effectiveness, list);
        return;
    }
    // Rounds up: 17 entries give 32 / 16 = 2 pages.
    const int pages = (count + SCREEN_PAGE_ENTRIES - 1) / SCREEN_PAGE_ENTRIES;
    const int key = page_report_screen(pages, REPORT_LAST_PAGE_PROMPT, [&](int page) {
        // The last page may hold fewer entries than the one before, so all entry rows are blanked
        // first.
        for (int row = 5; row <= 22; ++row) report_blank(row, 2, 78);
        const int first = (page - 1) * SCREEN_PAGE_ENTRIES;
        int row = 5;
        for (int i = first; i < count && i < first + SCREEN_PAGE_ENTRIES; ++i)
            show_entry(row++, list[static_cast<size_t>(i)]);
        if (page == pages) show_effectiveness(row + 1, effectiveness, false);
        return true;
    });
    if (key == 'P') print_signal_review(date, confirmed, effectiveness, list);
}

// Ratings passed in must cover the search days worked out here from the two dates. Without them
// they are computed into a local that lives as long as the search needs it.
ReviewedSecurity review_loaded_security(const History& h, DayNumber first, DayNumber last,
                                        const RecentRatings* ratings) {
    ReviewedSecurity r;
    r.loaded = true;
    r.first = first;
    r.last = last;
    const int count = signal_search_days(first, last);
    RecentRatings own;
    if (ratings == nullptr) {
        rate_recent_days(h, count, own);
        ratings = &own;
    }
    r.signal = search_rated_signal(h, count, *ratings);
    // A security without a signal comes back as loaded but with its signal dates and closes,
    // current close included, still 0.
    if (r.signal.direction == 0) return r;
    r.signal_date = h.day[r.signal.signal_day];
    r.signal_close = h.close[r.signal.signal_day];
    if (r.signal.confirm_day != 0) {
        r.confirm_date = h.day[r.signal.confirm_day];
        r.confirm_close = h.close[r.signal.confirm_day];
    }
    r.current_close = h.close[LAST_DAY];
    // The gain counts from the confirmation day if there is one, otherwise from the signal day.
    r.has_gain = review_gain(h, r.signal.confirm_day != 0 ? r.signal.confirm_day : r.signal.signal_day,
                             r.signal.direction, r.gain);
    return r;
}

namespace {

// One security of the review on a worker; `whole`: the bytes read were too few.
struct ReviewJob {
    // Filled in by the prepare step; the work step reads through its host path and the finish step
    // uses its base.
    WorkerPriceFile file;
    PriceFileWindow window;
    ReviewedSecurity review;
    bool whole = false;    // the bytes were too few for the walk
    bool on_main = false;  // the file did not open as spelt: the DOS way, on the run's thread
};

ReviewedSecurity review_window(History& h, const PriceFileWindow& window, const RatingSnapshot& snapshot,
                               bool& whole) {
    ReviewedSecurity r;
    DayNumber first = 0, last = 0;
    WindowFill fill = WindowFill::filled;
    const int16_t result = history_from_window(h, window, snapshot.market, snapshot.holidays, first, last, nullptr,
                                               ANALYSIS_DAYS, snapshot.price_height, &fill);
    // A short window is told apart from a failed load: the first makes the caller repeat the
    // review from the whole file, the second leaves the security out.
    whole = fill == WindowFill::short_window;
    if (result != LOAD_OK || whole) return r;
    run_standard_indicators(h);
    return review_loaded_security(h, first, last);
}

// The review of one security in a History of this thread (the whole file read).
ReviewedSecurity review_here(const std::string& data_path, const char* ticker, DayNumber market) {
    History h{};
    DayNumber first = 0, last = 0;
    // The empty result has loaded false, which the finish step takes as nothing to list.
    if (!load_report_history(h, data_path, ticker, market, first, last)) return {};
    run_standard_indicators(h);
    return review_loaded_security(h, first, last);
}

}  // namespace

// A security list that cannot be opened does not count as a stop: the run goes on to an empty
// report with "None" and returns 0.
int run_signal_review(const std::string& data_path, DayNumber market) {
    hide_report_cursor();
    draw_run_screen();

    std::vector<ReviewEntry> list;
    DayNumber report_date = REPORT_DATE_NONE;
    bool any_loaded = false;
    int confirmed = 0;
    int effective = 0;
    const bool opened = open_existing_security_list(data_path);
    ProgressRows rows;
    rows.first = 5;
    rows.last = 22;
    rows.row = 5;

    const RatingSnapshot snapshot = rating_snapshot(market);
    const int workers = rating_jobs();
    WorkerHistories histories(workers);
    ListJobs<ReviewJob> jobs;
    const PriceWindowRequest request = rating_window_request(market);
    jobs.prepare = [&](const SecurityRecord& record, ReviewJob& job) {
        job.file = worker_price_file(data_path, record.ticker);
        return job.file.named;
    };
    jobs.work = [&](ReviewJob& job, int worker) {
        // Whatever the reason for a failed read, the job is only marked here and the finish step
        // does the review again through the ordinary load.
        if (read_price_window_shared(job.file.host_path, request, snapshot.holidays, job.window) !=
            PriceWindowRead::ok) {
            job.on_main = true;
            return;
        }
        job.review = review_window(histories.fresh(worker), job.window, snapshot, job.whole);
    };
    jobs.finish = [&](const SecurityRecord& record, ReviewJob& job) {
        // The repeat replaces whatever the worker left in the review.
        if (job.whole || job.on_main) job.review = review_here(data_path, record.ticker, market);
        else if (job.file.named) finish_price_window(job.file.base, job.window);
        const ReviewedSecurity& r = job.review;
        // The current row doubles as a progress line: it shows the ticker being handled, and a
        // listed security then fills in the rest of it.
        report_blank(rows.row, 2, 78);
        report_text(rows.row, 2, record.ticker);
        if (r.loaded) {
            // The report date becomes the newest last date among the loaded securities. The flag
            // lets the first one set it without a comparison with the "none" value.
            if (!any_loaded || r.last > report_date) {
                report_date = r.last;
                report_text(2, 35, format_date_text(report_date));
            }
            any_loaded = true;
            const ConfirmedSignal& s = r.signal;
            if (s.direction != 0) {
                const int row = rows.row;
                ReviewEntry e;
                e.ticker = record.ticker;
                e.direction = s.direction == 1 ? "UP" : "DOWN";
                report_text(row, 11, e.direction);
                e.rating_text = decimal_text(s.rating);
                report_text(row, 18, e.rating_text);
                e.signal_date = short_date_text(r.signal_date);
                report_text(row, 24, e.signal_date);
                e.signal_price = price_text(r.signal_close);
                report_text(row, 33, e.signal_price);
                if (s.confirm_day != 0) {
                    e.confirm_date = short_date_text(r.confirm_date);
                    report_text(row, 44, e.confirm_date);
                    e.confirm_price = price_text(r.confirm_close);
                    report_text(row, 53, e.confirm_price);
                    ++confirmed;
                }
                e.current_price = current_price_text(r.current_close);
                report_text(row, 64, e.current_price);
                if (r.has_gain) {
                    const int gain = r.gain;
                    // The sign takes one column either way, so -7 and " 7" have their digits in
                    // line.
                    e.gain_text = (gain < 0 ? "-" : " ") +
                                  decimal_text(gain < 0 ? -static_cast<long>(gain) : gain);
                    // An unchanged price counts as effective. A confirmed signal without a gain
                    // still counts in the confirmed total, so it lowers the percentage.
                    if (s.confirm_day != 0 && gain >= 0) ++effective;
                }
                report_text(row, 74, e.gain_text);
                list.push_back(std::move(e));
                advance_progress_row(rows);
            }
        }
        // After a listed security the row has already moved on and this clears the next one;
        // otherwise it wipes the ticker that gave no signal.
        report_blank(rows.row, 2, 78);
    };
    const bool stopped = opened && !run_list_jobs(workers, jobs);

    if (!stopped) {
        std::string effectiveness = "None";
        // The cast keeps the division from being done in whole numbers: 2 of 3 gives 66.67 + 0.5,
        // cut to 67. The check above avoids dividing by zero.
        if (confirmed > 0)
            effectiveness = decimal_text(truncate_int(static_cast<double>(effective) / confirmed * 100.0 + 0.5));
        // Skips one row, so a blank one stands between the last entry and the closing line.
        advance_progress_row(rows);
        show_effectiveness(rows.row, effectiveness.c_str(), true);
        const bool few = list.size() < SHORT_LIST;
        report_prompt(few ? REPORT_SHORT_PROMPT : REPORT_CHOICE_PROMPT);
        const int key = read_report_key(true, false);
        if (key == 'P') {
            print_signal_review(report_date, confirmed, effectiveness.c_str(), list);
        } else if (key == 'S') {
            show_signal_review(report_date, confirmed, effectiveness.c_str(), list);
        }
    }
    // Done on the stopped path as well as after the report, but only for a list that was opened.
    if (opened) close_keyed_list();
    restore_report_cursor();
    return stopped ? -1 : static_cast<int>(list.size());
}

}  // namespace tw
