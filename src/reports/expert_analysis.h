#pragma once
// The expert analysis and the long expert list: every active stock or index of the
// security list rated for the market date on a progress screen, ranked into sections,
// then printed or shown on paged screens.
#include <cstdint>
#include <string>

#include "reports/security_rating.h"
#include "storage/calendar.h"
#include "storage/records.h"

namespace tw {

struct History;

constexpr int RANKING_SLOTS = 150;
// The short variant: 8 sections of 12; the long variant: 2 sections of 50.
constexpr int EXPERT_SECTION_SIZE = 12;
constexpr int EXPERT_SECTIONS = 8;
constexpr int LONG_SECTION_SIZE = 50;
constexpr int LONG_SECTIONS = 2;
// The report date before any security is rated.
constexpr DayNumber REPORT_DATE_NONE = -2000;

// One ranked entry: the value its section is ranked by and the columns of its line.
struct RankedEntry {
    float key = 0;
    float rating = 0;
    float change_20 = 0;
    float change_125 = 0;
    float net_volume_pct = 0;
    float accumulation_pct = 0;
    float rsi = 0;
    char ticker[9] = {};
};

// Largest and smallest value of a relative column seen during the run.
struct ColumnRange {
    float largest = -1.0E10f;
    float smallest = 1.0E10f;
};

// Slots hold entry numbers (or -1); section k of size N owns slots (k-1)N .. kN-1 and
// the entries with the same numbers; filled slots first, strongest first.
struct RankingTable {
    int16_t slot[RANKING_SLOTS];
    RankedEntry entry[RANKING_SLOTS];
    ColumnRange change_20, change_125, net_volume, accumulation;
};

// All slots empty, all entries zero, the column ranges at their starting values.
void reset_ranking(RankingTable& table);
// Enters a key into section `section` (from 1) of `size` slots; sign -1 ranks the most
// negative first. The entry number that now holds it, or -1 when it is not admitted.
int insert_ranked(RankingTable& table, int section, int size, float key, int sign);
// Column ranges and section entries of a rated security from its columns `c`; U and D
// are the upside and downside rating values (probability x 100 + 0.5).
void enter_security_results(RankingTable& table, int long_list, float up, float down, const SecurityRecord& record,
                            const SecurityRating& c);
// Percent price change of h over n days at day 165 (0 when the old close is below 1).
float price_change(const History& h, int days);
// 100 when largest equals smallest, else truncate((x - smallest) / (largest - smallest)
// x 100 + 0.5), not clamped.
int scale_to_range(float x, float largest, float smallest);

// One section to the printer (to_screen 0) or the screen, as ranked. On the screen the
// long variant's `section` is the page 1..10 of 10 rows. The security list must be open
// (the options flags and names come from it). 1 when Esc stopped it, else 0.
int print_ranking_section(const RankingTable& table, int section, int size, int to_screen, int long_list);
// The printed reports (two pages each, form feeds included).
void print_expert_report(const RankingTable& table, DayNumber date);
void print_long_expert_report(const RankingTable& table, DayNumber date);
// The paged screen display with PgDn, PgUp, P (print) and Esc.
void show_expert_report(const RankingTable& table, DayNumber date, int long_list);

// The whole run for the market date: progress screen, ratings, ranking, then the report
// (interactive: the user picks P or S, Esc ends; otherwise printed at once). Returns the
// number of securities rated, or -1 when Esc stopped the run (no report).
int run_expert_analysis(const std::string& data_path, int long_list, int interactive, DayNumber market);

}  // namespace tw
