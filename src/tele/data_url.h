#pragma once
// The data service's address template: the web address that answers one security's daily
// prices as CSV, with placeholders for what changes from request to request.
//
//   {ticker}        the ticker in small letters        ibm
//   {TICKER}        the ticker in capitals              IBM
//   {ticker.us}     the ticker with a suffix, as typed  ibm.us   ({TICKER.US}: IBM.US)
//   {from} {to}     the first and last day asked for    2024-03-15
//   {from:FORMAT}   a day in a format of its own: %Y (2024), %y (24), %m (03), %d (15),
//                   %s (seconds since 1970, midnight UTC), %% (a "%"); other text as written
//   {key}           the data-service key (the credentials the hand-over carries)
//   {{ and }}       a literal brace
//
// Every value is URL-escaped where it is put in (all but letters, digits and "-._~"), so no
// ticker, date or key can change the shape of the address. Only http:// and https://
// addresses are templates.
#include <string>
#include <string_view>

#include "storage/calendar.h"

namespace tw {

struct DataUrlValues {
    std::string ticker;  // capitals, a valid ticker
    DayNumber from = 0;
    DayNumber to = 0;
    std::string key;
};

// Whether a text is a usable template; the reason in *problem when not.
[[nodiscard]] bool check_data_url(std::string_view url_template, std::string* problem = nullptr);
// The address for one request; false (and the reason) when the template is not usable.
[[nodiscard]] bool expand_data_url(std::string_view url_template, const DataUrlValues& values, std::string& url,
                                   std::string* problem = nullptr);
// The percent-escaped form of a text: every byte but A-Z a-z 0-9 "-" "." "_" "~" as %XX.
std::string url_escaped(std::string_view text);
// Whether the template asks for the key.
bool data_url_uses_key(std::string_view url_template);

}  // namespace tw
