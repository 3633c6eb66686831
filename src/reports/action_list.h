#pragma once
// The action list: the securities whose phase turned on the market date and whose
// recent expert ratings support the turn, with direction, rating and latest close.
#include <string>
#include <vector>

#include "reports/security_rating.h"
#include "storage/calendar.h"

namespace tw {

struct History;

// One listed security, texts as shown and printed.
struct ActionEntry {
    std::string ticker;
    std::string options;
    std::string name;
    std::string direction;    // "UP" or "DOWN"
    std::string rating_text;  // supporting percent and its star mark
    std::string price_text;   // close of the newest day
};

// The signal of the last day of h, rated over the newest `count` days, whose ratings
// `ratings` holds; the standard indicators of h must already be computed.
ActionSignal rated_action_signal(const History& h, int count, const RecentRatings& ratings);
// " **" for 100, "  **" above 97, "  *" above 94, else empty.
const char* action_star_mark(int percent);

// The printed list (nothing at all when it is empty); 55 entry lines a page.
void print_action_list(DayNumber date, const std::vector<ActionEntry>& list, int initialise_printer);
// The screen display with pages of 20 entries (the progress screen itself when fewer).
void show_action_list(DayNumber date, const std::vector<ActionEntry>& list);

// The whole run for the market date. Returns the number of securities listed, or -1 when
// Esc stopped the run (no report).
int run_action_list(const std::string& data_path, int interactive, DayNumber market);

}  // namespace tw
