// The stop-loss and portfolio reports on the printer.
#include "portfolio/portfolio_reports.h"

#include <cstdio>
#include <cstring>

#include "portfolio/accounts.h"
#include "portfolio/transaction_file.h"
#include "portfolio/transaction_texts.h"
#include "printing/print_page.h"
#include "printing/printer.h"
#include "storage/comm_log.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Prints both portfolio reports through one path, with ReportKind choosing the titles, columns and
// totals. run_report walks the accounts, report_account goes through the transactions of one, and
// report_transaction prints a row. One ReportRun is passed down through them and holds the page
// number, the line count and the sums. The account sums start at zero for each account and are
// added to the portfolio sums when it ends. The page header waits for the first account, so an
// empty list prints no page.
enum class ReportKind { stop_loss, portfolio };

struct ReportRun {
    ReportKind kind = ReportKind::portfolio;
    DayNumber market = 0;
    int page = 0;
    // Lines counted on the current page. Code that ends a line within an account has to add to it,
    // or the page break comes late.
    int lines = 0;
    AccountRecord account;
    ProtectSettings settings;
    bool heading_printed = false;
    float account_cost = 0, account_profit = 0;
    float portfolio_cost = 0, portfolio_profit = 0;
};

void print_page_header(ReportRun& run) {
    report_put(31, "ORV  Trendwright");
    report_put(71, "Page ");
    report_put_number(76, run.page);
    report_end_line();
    if (run.kind == ReportKind::stop_loss) report_put(31, "Stop Loss Report");
    else report_put(27, "Profit Manager Portfolio");
    report_end_line();
    report_put(35, format_date_text(run.market));
    report_end_line();
    // Set, not added to: the header starts a page, and three lines have been ended above.
    run.lines = 3;
}

void print_account_heading(ReportRun& run, bool continued) {
    const int empty_lines = run.kind == ReportKind::stop_loss ? 2 : 3;
    for (int i = 0; i < empty_lines; ++i) report_end_line();
    report_put(5, run.account.code);
    report_put(14, run.account.description);
    report_put(40, run.account.broker);
    if (continued && run.kind == ReportKind::portfolio) report_put(66, "(continued)");
    report_end_line();
    report_end_line();
    if (run.kind == ReportKind::stop_loss)
        report_put(5, "date     b/s symbol   qty   price      current    hi/lo      stop      act");
    else report_put(5, "date     b/s symbol   qty   price           total     profit roi   aroi");
    report_end_line();
    // The three besides the empty ones are the account line, the blank line after it and the
    // column titles. A heading thus takes 5 lines in the stop-loss report and 6 in the portfolio
    // report.
    run.lines += empty_lines + 3;
    run.heading_printed = true;
}

// The columns both reports share.
void place_common(const TransactionTexts& t) {
    report_put(2, " ");
    report_put(5, t.date);
    report_put(15, t.side);
    report_put(18, t.ticker);
    report_put(27, t.quantity);
    report_put(33, t.price);
}

void report_transaction(ReportRun& run, const TransactionRecord& r) {
    const TransactionTexts t = transaction_texts(r, run.settings, run.market);
    if (run.kind == ReportKind::stop_loss) {
        if (!t.act) return;  // only the positions that call for action
        // The heading waits for the first row, so an account with no position to act on leaves no
        // trace in the stop-loss report.
        if (!run.heading_printed) print_account_heading(run, false);
        place_common(t);
        report_put(44, t.current);
        report_put(55, t.extreme);
        report_put(66, t.stop);
        report_put(77, t.action);
        report_end_line();
        ++run.lines;
        return;
    }
    place_common(t);
    report_put(44, t.total);
    report_put(55, t.profit_text);
    report_put(66, t.roi);
    report_put(72, t.aroi);
    report_end_line();
    ++run.lines;
    // The total is kept in hundredths: 123400 adds 1234 to the cost.
    run.account_cost += static_cast<float>(r.total / 100);
    run.account_profit += t.profit;
}

void print_sums(int title_column, const char* title, float cost, float profit) {
    char text[16];
    report_put(title_column, title);
    decimal_column(cost, text);
    report_put(44, text);
    decimal_column(profit, text);
    report_put(55, text);
    report_end_line();
}

void report_account(ReportRun& run, const std::string& data_path) {
    run.heading_printed = false;
    run.account_cost = run.account_profit = 0;
    // The protect settings are loaded for the stop-loss report alone; the portfolio report passes
    // the default ones to transaction_texts.
    if (run.kind == ReportKind::stop_loss) run.settings = protect_settings_of(run.account);
    else print_account_heading(run, false);
    TransactionFile file;
    if (file.open_existing(data_path, run.account.code)) {
        file.for_each([&](const std::string&, uint8_t* bytes) {
            TransactionRecord r;
            decode_transaction(bytes, r);
            // A transaction dated after the market date is left out of both reports and of the
            // sums.
            if (r.status == 'A' && r.trade_date <= run.market) report_transaction(run, r);
            if (run.lines > PORTFOLIO_REPORT_PAGE_LINES) {
                printer_ff();
                ++run.page;
                print_page_header(run);
                print_account_heading(run, true);
            }
            return true;
        });
        file.close();
    }
    // An account without cost gets no total line, only its heading.
    if (run.kind == ReportKind::portfolio && run.account_cost > 0) {
        report_put(44, "========== ==========");
        report_end_line();
        print_sums(5, "Account Total", run.account_cost, run.account_profit);
        run.lines += 2;
    }
    run.portfolio_cost += run.account_cost;
    run.portfolio_profit += run.account_profit;
}

void run_report(ReportKind kind, const std::string& data_path, DayNumber market_date) {
    const ColourScheme& c = colour_scheme;
    hide_report_cursor();
    clear_screen(c.screen.fg, c.screen.bg);
    if (kind == ReportKind::stop_loss) report_frame(5, 10, 24, 56, " Print Stop Loss Report ");
    else report_frame(5, 10, 20, 60, " Print Profit Manager Report ");
    write_at(8, 32, c.field_display.fg % 16 + 16, c.field_display.bg, "Printing......");
    initialise_report_printer();

    ReportRun run;
    run.kind = kind;
    run.market = market_date;
    bool any = false;
    auto skipped = [](const std::string& code) { append_comm_log(skipped_account_line(code)); };
    const bool stopped = !for_each_account(
        data_path,
        [&](const AccountRecord& account) {
            // Copied into the run because a page break in the middle of the account prints its
            // heading again.
            run.account = account;
            if (!any) {
                run.page = 1;
                print_page_header(run);
                any = true;
            }
            report_account(run, data_path);
            // Esc is looked at between accounts, so an account once begun is printed to its end. A
            // false here makes for_each_account give false, which sets `stopped`.
            return !esc_pressed();
        },
        skipped);
    // After Esc the sums may cover only part of the list, so the portfolio total is left out.
    if (kind == ReportKind::portfolio && any && !stopped) {
        report_end_line();
        print_sums(5, "PORTFOLIO TOTAL", run.portfolio_cost, run.portfolio_profit);
        report_put(44, "========== ==========");
        report_end_line();
    }
    // Pushes out the last page; without a header there is no page to push out.
    if (any) printer_ff();
    restore_report_cursor();
}

}  // namespace

void print_stop_loss_report(const std::string& data_path, DayNumber market_date) {
    run_report(ReportKind::stop_loss, data_path, market_date);
}
void print_portfolio_report(const std::string& data_path, DayNumber market_date) {
    run_report(ReportKind::portfolio, data_path, market_date);
}

}  // namespace tw
