// Work over every account of the account list.
#include "portfolio/every_account.h"

#include "portfolio/accounts.h"
#include "portfolio/transaction_file.h"
#include "storage/price_file.h"

namespace tw {

namespace {

// Calls `visit` with each account code of the list in code order.
void each_account(const std::string& data_path, const PortfolioLog& log,
                  const std::function<void(const std::string& code)>& visit) {
    // Calling an empty std::function throws, and `log` is empty by default, hence the test.
    auto skipped = [&](const std::string& code) {
        if (log) log(skipped_account_line(code));
    };
    for_each_account(
        data_path,
        [&](const AccountRecord& account) {
            visit(account.code);
            // An account that cannot be worked on does not end the walk; the remaining ones still
            // get their turn.
            return true;
        },
        skipped);
}

}  // namespace

std::set<std::string> held_tickers(const std::string& data_path, bool* files_found, const PortfolioLog& log) {
    std::set<std::string> tickers;
    // Set before the walk, so the caller gets a definite answer even when the list has no
    // accounts.
    if (files_found) *files_found = false;
    each_account(data_path, log, [&](const std::string& code) {
        TransactionFile file;
        // An account without a transaction file is passed over here and does not count as a file
        // found.
        if (!file.open_existing(data_path, code)) return;
        if (files_found) *files_found = true;
        file.for_each([&](const std::string&, uint8_t* bytes) {
            TransactionRecord r;
            decode_transaction(bytes, r);
            // The set keeps one entry for a ticker held in several accounts, and returns them in
            // sorted order.
            if (r.status == 'A' && is_valid_ticker(r.ticker)) tickers.insert(r.ticker);
            return true;
        });
        file.close();
    });
    return tickers;
}

UpdateCounts update_every_account(const std::string& data_path, DayNumber market_date, const PortfolioLog& log) {
    UpdateCounts all;
    each_account(data_path, log, [&](const std::string& code) {
        UpdateCounts counts;
        // An account whose update gives false gets no log line and adds nothing to the totals.
        if (!update_account_prices(data_path, code, market_date, counts)) return;
        if (log) {
            log("Portfolio " + code + ": " + std::to_string(counts.updated) + " of " +
                std::to_string(counts.transactions) + " open transactions updated, market date " +
                format_date_text(market_date));
        }
        // Accounts with 3 of 4 and 2 of 2 updated come to 5 of 6 in the result.
        all.transactions += counts.transactions;
        all.updated += counts.updated;
        all.not_found += counts.not_found;
        all.failed += counts.failed;
    });
    return all;
}

}  // namespace tw
