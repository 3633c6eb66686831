#pragma once
// The accounts of the portfolio manager: the account prompt that every portfolio
// operation starts with, the protect settings of an account record, and the walk over
// the account list in code order that the reports and the unattended update use.
#include <functional>
#include <string>

#include "portfolio/transactions.h"
#include "storage/records.h"

namespace tw {

// Message shown when there is no account list.
constexpr int MSG_NO_ACCOUNT_LIST = 23;
constexpr int ACCOUNT_PROMPT_HELP = 18;

// The account chosen last: its code (also the default of the next prompt), description,
// broker and protect settings.
struct AccountChoice {
    std::string code;
    std::string description;
    std::string broker;
    ProtectSettings settings;
};

// The account chosen last in any portfolio operation of this run (empty at first).
AccountChoice& last_account_choice();

ProtectSettings protect_settings_of(const AccountRecord& record);

// The prompt on row 1 at column 12, with the description at column 18 and the broker at
// 44 once an account is found. `choice.code` is the default text. true when an account
// was chosen (`choice` then describes it); false on Esc or when there is no account list
// (message 23).
bool choose_account(const std::string& data_path, AccountChoice& choice);

// The account after `previous` in code order (the first one for an empty `previous`);
// the list is opened and closed again, so a transaction file may be open between calls.
// Records whose code is not a valid account code are passed over, each reported through
// `skipped`. false at the end or when there is no account list.
bool next_account(const std::string& data_path, const std::string& previous, AccountRecord& record,
                  const std::function<void(const std::string& code)>& skipped = {});

// Visits each account of the list in code order, as next_account finds them, until
// `visit` gives false. false when `visit` stopped the walk.
bool for_each_account(const std::string& data_path, const std::function<bool(const AccountRecord& account)>& visit,
                      const std::function<void(const std::string& code)>& skipped = {});

// The communication-log line for an account passed over because of its code.
std::string skipped_account_line(const std::string& printable);

}  // namespace tw
