// Reduce Data File Size.
#include <cstdio>
#include <cstring>

#include "maintenance/bulk_change_screens.h"
#include "maintenance/maintenance_screen.h"
#include "platform/dos.h"
#include "printing/printer.h"
#include "storage/price_file.h"
#include "storage/price_rewrite.h"
#include "storage/security_list.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Shortens price files so that they begin at a chosen first date, for one ticker or for the whole
// security list. reduce_data_file_size walks the steps, and `all` remembers whether TICKER is
// skipped and which way CONFIRM goes. Both ways end in reduce_price_file, called directly for one
// security or by reduce_all for each fitting record. The security list stays open from the first
// line of the screen to its end, since the walk and the lookup both read it.
enum Step { ALL = 0, TICKER, FIRST_DATE, CONFIRM, COUNT };
constexpr int MESSAGE_NO_SPACE = 114;

const StepField REDUCE_FIELDS[COUNT] = {
    {3, {53, 2, FIELD_UPPER, 0, 66, "Enter Y to reduce all security files or any other key to select ticker."}},
    {5, {25, 9, FIELD_TICKER, 0, 67, "Enter ticker symbol to modify or ESC to exit."}},
    {7, {25, 9, FIELD_DATE, 0, 68, "Enter first date of data for security file or ESC to exit."}},
    {9, {53, 2, FIELD_UPPER, 0, 69, "Enter Y to continue the file reduction process or any other key to exit."}},
};

// The reduction of one security's price file to the first date `first`: nothing when the
// file is missing; message 114 and no change when the data path's disk has no more free
// space than the file takes. true when the file was reduced; `days_kept` counts the days
// the new file holds.
bool reduce_price_file(const std::string& data_path, DayNumber first, const SecurityRecord& record,
                       long& days_kept) {
    set_cursor_shape(1, 6, 7);
    maintenance_echo(11, 10, record.name);
    const std::string path = price_file_path(data_path, record.ticker);
    DosFindEntry entry;
    // Besides telling whether the file exists, the search fills `entry`, whose size the space
    // check needs.
    if (path.empty() || dos_find_first(path, entry) != 0) return false;
    // The new file is written beside the old one before the old one goes.
    const long long free = dos_free_space_of(data_path);
    // Equal is not enough: a file of 40,000 bytes needs at least 40,001 bytes free.
    if (free <= entry.size) {
        show_message(MESSAGE_NO_SPACE);
        return false;
    }
    // The rewrite calls back with each date, which is counted and shown as progress. `days_kept`
    // is assigned after the rewrite, so the early returns above leave the caller's value alone.
    long days = 0;
    const PriceRewrite done = reduce_price_file_days(data_path, price_header_of(record), first,
                                                     [&days](DayNumber d) {
                                                         ++days;
                                                         maintenance_echo(11, 53, format_date_text(d));
                                                     });
    days_kept = days;
    // A result that is neither failed nor done returns false without a message.
    if (done == PriceRewrite::failed) show_message(MESSAGE_FILES_UNCHANGED);
    return done == PriceRewrite::done;
}

// The files reduced.
long reduce_all(const std::string& data_path, DayNumber first) {
    SecurityRecord record;
    long reduced = 0, days = 0;
    // 'F' starts the walk and 'N' goes on from there.
    for (bool more = walk_security_list('F', record); more; more = walk_security_list('N', record)) {
        PriceHeader header;
        // The tests run from cheap to costly, and the header must be read before its dates are
        // used. Both ends count: a file running from day 100 to day 900 is reduced for a first
        // date of 100 or 900 and passed over for 99 or 901.
        if (record.status[0] == 'A' && read_price_file_header(data_path + record.ticker, header) &&
            header.first_date <= first && first <= header.last_date &&
            reduce_price_file(data_path, first, record, days))
            ++reduced;
        // Esc is looked at between securities, not inside a file; the files reduced so far stay
        // reduced and are counted.
        if (esc_pressed() == 1) break;
    }
    return reduced;
}

}  // namespace

void reduce_data_file_size(const std::string& data_path, DayNumber market) {
    // Returning here is clean because no field buffers have been allocated and no list is open.
    if (!open_security_list_for_change(data_path)) return;
    FieldSpec fields[COUNT];
    start_step_screen(
        fields, REDUCE_FIELDS, COUNT, 13, " Reduce Data File Size ",
        {{3, 10, "Do you want to reduce all data files Y/N?"}, {5, 10, "ticker"}, {7, 10, "first date"}});

    bool all = false;
    // Filled by the TICKER step and used for the date limits when a single file is reduced.
    PriceHeader header;
    std::string ticker;
    DayNumber first = 0;
    int step = ALL;
    for (;;) {
        FieldSpec& f = fields[step];
        // Starting from "N" means that Enter alone never starts a reduction: at ALL it leads to
        // the ticker, at CONFIRM it cancels.
        const StepKey key = edit_step(f, step == ALL || step == CONFIRM ? "N" : "");
        if (key == StepKey::leave) break;
        if (key == StepKey::back) {
            // With all files chosen the ticker was not asked for, so going back from the date has
            // to jump over it.
            if (step == FIRST_DATE && all) step = ALL;
            else if (step > ALL) --step;
            continue;
        }
        switch (step) {
            case ALL:
                all = std::strcmp(f.result, "Y") == 0;
                step = all ? FIRST_DATE : TICKER;
                break;
            case TICKER:
                // `continue` acts on the outer loop and leaves `step` as it is, so the same field
                // is asked again.
                if (!read_price_file_header(data_path + f.result, header)) continue;
                ticker = f.result;
                maintenance_echo(5, 25, f.result);
                maintenance_echo(5, 35, header.name);
                step = FIRST_DATE;
                break;
            case FIRST_DATE:
                if (f.result[0] == '\0') continue;
                // The day is moved back before its range is checked. If the file ends on a Friday,
                // the Sunday after it becomes that Friday and is accepted.
                first = settle_on_trading_day(f, parse_date_text(f.result));
                // For all files no single first date applies, so the day is passed as its own
                // lower limit and just the market date can refuse it; reduce_all then checks each
                // file's range. The trading day test is off because the day has already been
                // settled.
                if (const std::string refused = all ? day_refusal(first, first, market, "the market date", false)
                                                    : day_refusal(first, header.first_date, header.last_date,
                                                                  "the file's last date", false);
                    !refused.empty()) {
                    refuse_value(refused);
                    continue;
                }
                maintenance_label(9, 10, "Do you want to continue reduce files Y/N?");
                step = CONFIRM;
                break;
            case CONFIRM:
                if (std::strcmp(f.result, "Y") == 0) {
                    // format_date_text answers in one buffer: the date is copied first.
                    const std::string from = format_date_text(first);
                    if (all) {
                        const long reduced = reduce_all(data_path, first);
                        show_notice_line("Reduced " + count_of(reduced, "file", "files") + " to first date " +
                                         from);
                    } else {
                        SecurityRecord record;
                        long days = 0;
                        // The price file's header was enough to get here, but the reduction needs
                        // the list record, and a security whose status is not 'A' is left alone,
                        // as in reduce_all.
                        if (!find_security(ticker.c_str(), record) || record.status[0] != 'A')
                            show_notice_line(ticker + " is not an active security: not reduced");
                        else if (reduce_price_file(data_path, first, record, days))
                            show_notice_line("Reduced " + ticker + ": first date " + from + ", " +
                                             count_of(days, "day", "days") + " kept");
                    }
                }
                // Reached after a reduction and after a refusal alike: the answers are wiped and
                // the screen starts again at ALL.
                blank_cells(5, 25, 46);
                blank_cells(7, 25, 8);
                blank_cells(9, 10, 56);
                blank_cells(11, 10, 56);
                step = ALL;
                break;
            default: break;
        }
    }
    close_keyed_list();
    end_step_screen(fields, COUNT);
}

}  // namespace tw
