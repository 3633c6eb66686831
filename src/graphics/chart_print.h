#pragma once
// "Stock Charts" of the Reports on Printer menu: the screen that asks for a ticker, the
// loading of the chart's 264 days, and the one printed page of a security (the closing
// price panel and six indicator panels with their date axes and month letters) in the
// stream of the printer family of the system settings. The chart is never drawn on the
// screen.
#include <string>

#include "storage/calendar.h"

namespace tw {

struct History;

// Fills h with CHART_DAYS positions up to the market date from an
// open price file whose first data date is `first`, and sets its range: range_low the
// lowest positive low of positions 20 to 263 (1.0E10 when there is none), range_high
// their highest high (0 when none) plus 0.99. false when nothing can be charted; the file
// is then closed.
[[nodiscard]] bool load_chart_history(History& h, int handle, DayNumber first, DayNumber market);

// Prints the chart page of a loaded history: printer set-up, header, the seven panels
// (Esc waiting after the header or after a panel stops it before the next one), form
// feed and printer reset. false when Esc stopped it.
bool print_chart_page(const History& h, const char* ticker, const char* name);

// The menu operation: asks for tickers and prints their charts until Esc at the prompt.
// A ticker without a price file, or whose data start after the market date, is asked
// for again without a message.
void print_stock_chart(const std::string& data_path, DayNumber market);

}  // namespace tw
