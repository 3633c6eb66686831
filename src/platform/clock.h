#pragma once
// The virtual PC's clock: today's date, the time of day and the 18.2 Hz BIOS tick count.
// The host clock by default; tests and scripted runs set a fixed date and time, and then
// the clock stands still except for ticks that waiting advances.
#include <cstdint>

namespace tw {

struct ClockDate {
    int year;
    int month;
    int day;
};  // year in full (2026)
struct ClockTime {
    int hour;
    int minute;
    int second;
    int hundredths;
};

ClockDate clock_today();
ClockTime clock_time_of_day();
// BIOS tick count since midnight (18.2 per second).
uint32_t clock_ticks();
// Waits until the tick count has advanced `ticks` times (a fixed clock just advances).
void clock_wait_ticks(int ticks);

// Fixes the date (and optionally the time) of the virtual clock.
void clock_set_today(ClockDate date);
void clock_set_time(ClockTime time);
// Back to the host clock.
void clock_use_host();

}  // namespace tw
