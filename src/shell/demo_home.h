#pragma once
// The demo home: a home folder with a ready database for trying the program.
#include "storage/calendar.h"

namespace tw {

// Fills the demo home (mapped as drive C) with what it still lacks: parameters with
// placeholder communication settings, so the program starts on the main menu at once;
// two years of data up to the trading day before today's, and CSV files of today's in
// the inbox for a first Telephone Update; a communication log. The message file is
// copied there like into every home.
// Runs at start-up, after the display is known and before the parameters are loaded.
void prepare_demo_home();

// The exchange closings of a year in the ten slots of the holiday table: New Year's Day,
// Washington's Birthday, Good Friday, Memorial Day, Independence Day, Labor Day,
// Thanksgiving Day, Christmas Day, and two empty slots.
void exchange_holidays(int year, DayNumber* slots);

// Whether this run uses the demo home (set by the command line).
void set_demo_run(bool demo);
bool demo_run();

}  // namespace tw
