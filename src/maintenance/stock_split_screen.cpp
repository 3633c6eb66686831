// Fix Data for Stock Split.
#include <cstdio>
#include <cstring>

#include "maintenance/bulk_change_screens.h"
#include "maintenance/maintenance_screen.h"
#include "storage/price_file.h"
#include "storage/price_rewrite.h"
#include "tui/messages.h"
#include "tui/price_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Rewrites one price file for a stock split. The steps gather the ticker, the effective date, the
// factor and a confirmation; the header read for the ticker supplies the limits for the date, and
// split_price_file does the work with all of them. Afterwards the screen returns to the ticker for
// another split until Esc. Unlike the other bulk changes it opens no security list, so there is
// none to close.
enum Step { TICKER = 0, DATE, FACTOR, CONFIRM, COUNT };

const StepField SPLIT_FIELDS[COUNT] = {
    {3, {26, 9, FIELD_TICKER, 0, 61, "Enter ticker symbol to modify or ESC to exit."}},
    {5, {26, 9, FIELD_DATE, 0, 62, "Enter effective date or ESC to exit."}},
    {7, {26, 7, FIELD_MONEY, 0, 63, "Enter number of new shares for each old or ESC to exit."}},
    {9, {55, 2, FIELD_UPPER, 0, 65, "Enter Y to continue the stock split or any other key to exit."}},
};

}  // namespace

void fix_data_for_stock_split(const std::string& data_path) {
    FieldSpec fields[COUNT];
    start_step_screen(fields, SPLIT_FIELDS, COUNT, 13, " Fix Data for Stock Split ",
                      {{3, 10, "ticker"}, {5, 10, "effective date"}, {7, 10, "split factor"}});

    PriceHeader header;
    std::string ticker;
    DayNumber effective = 0;
    double factor = 0;
    int step = TICKER;
    // `step` never falls below TICKER, so the loop ends by the break on Esc.
    while (step >= 0) {
        FieldSpec& f = fields[step];
        const StepKey key = edit_step(f, step == CONFIRM ? "N" : "");
        if (key == StepKey::leave) break;
        if (key == StepKey::back) {
            // Going back to the ticker removes the name of the security chosen before.
            if (step == DATE) blank_cells(3, 37, 36);
            step = step > TICKER ? step - 1 : TICKER;
            continue;
        }
        switch (step) {
            case TICKER: {
                if (!read_price_file_header(data_path + f.result, header)) continue;
                ticker = f.result;
                maintenance_echo(3, 37, header.name);
                step = DATE;
                break;
            }
            case DATE:
                if (f.result[0] == '\0') continue;
                effective = settle_on_trading_day(f, parse_date_text(f.result));
                // The settled day is checked, not the typed one: a Sunday just after a last date
                // on Friday passes as that Friday. first_date and last_date are both allowed.
                if (const std::string refused = day_refusal(effective, header.first_date, header.last_date,
                                                            "the file's last date", false);
                    !refused.empty()) {
                    refuse_value(refused);
                    continue;
                }
                step = FACTOR;
                break;
            case FACTOR:
                // The factor is new shares for each old one: 2 for a two-for-one split, 0.5 when
                // two old shares become one. Writing !(factor > 0) refuses zero, negative numbers
                // and a NaN alike. An empty field is asked again without a message.
                if (parse_price_text(f.result, factor) != 0 || !(factor > 0)) {
                    if (f.result[0] != '\0')
                        refuse_value(std::string(f.result) +
                                     " is not a split factor: new shares for each old, above 0.");
                    continue;
                }
                maintenance_label(9, 10, "Do you want to continue the stock split Y/N?");
                step = CONFIRM;
                break;
            case CONFIRM:
                if (std::strcmp(f.result, "Y") == 0) {
                    set_cursor_shape(1, 6, 7);
                    maintenance_label(11, 10, "Working...");
                    long days = 0;
                    long volumes_cut = 0;
                    // The callback counts the days and shows each date while the file is
                    // rewritten; `volumes_cut` comes back through the pointer.
                    const PriceRewrite done = split_price_file(
                        data_path, ticker, effective, factor,
                        [&days](DayNumber d) {
                            ++days;
                            maintenance_echo(11, 26, format_date_text(d));
                        },
                        &volumes_cut);
                    // Any result but done is reported as files unchanged, and the counts are not
                    // used then.
                    if (done != PriceRewrite::done) {
                        show_message(MESSAGE_FILES_UNCHANGED);
                    } else {
                        // The split has succeeded here; this message comes on top of the notice,
                        // to say that some volumes could not be scaled in full.
                        if (volumes_cut > 0) show_message(MESSAGE_SPLIT_VOLUMES_CUT);
                        show_notice_line("Split " + ticker + ": " + count_of(days, "day", "days") + " adjusted");
                    }
                }
                // Two rectangles are needed: rows 3 to 7 keep their labels at column 10, while
                // rows 9 to 11 lose the question and the progress text as well.
                maintenance_clear(3, 25, 7, 74);
                maintenance_clear(9, 10, 11, 74);
                step = TICKER;
                break;
            default: break;
        }
    }
    end_step_screen(fields, COUNT);
}

}  // namespace tw
