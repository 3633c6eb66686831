// The virtual clock: host time unless a fixed date or time was set.
#include "platform/clock.h"

#include <sys/time.h>
#include <unistd.h>
#include <ctime>

namespace tw {
namespace {

bool g_fixed_date = false;
bool g_fixed_time = false;
ClockDate g_date{};
ClockTime g_time{};
uint32_t g_extra_ticks = 0;  // ticks advanced by waiting on a fixed clock

std::tm host_now(int* hundredths) {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t secs = tv.tv_sec;
    ::localtime_r(&secs, &tm);
    if (hundredths) *hundredths = static_cast<int>(tv.tv_usec / 10000);
    return tm;
}

}  // namespace

ClockDate clock_today() {
    if (g_fixed_date) return g_date;
    std::tm tm = host_now(nullptr);
    return ClockDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

ClockTime clock_time_of_day() {
    if (g_fixed_time) {
        long total = (g_time.hour * 3600L + g_time.minute * 60L + g_time.second) * 100L + g_time.hundredths +
                     static_cast<long>(g_extra_ticks) * 100L * 10 / 182;
        total %= 24L * 3600 * 100;
        return ClockTime{static_cast<int>(total / 360000), static_cast<int>(total / 6000 % 60),
                         static_cast<int>(total / 100 % 60), static_cast<int>(total % 100)};
    }
    int hundredths = 0;
    std::tm tm = host_now(&hundredths);
    return ClockTime{tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

uint32_t clock_ticks() {
    // A fixed clock counts the ticks waited exactly, so a wait of n ticks always moves the
    // count by n.
    if (g_fixed_time) {
        double seconds = g_time.hour * 3600.0 + g_time.minute * 60.0 + g_time.second + g_time.hundredths / 100.0;
        return static_cast<uint32_t>(seconds * 1193180.0 / 65536.0) + g_extra_ticks;
    }
    ClockTime t = clock_time_of_day();
    double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
    return static_cast<uint32_t>(seconds * 1193180.0 / 65536.0);
}

void clock_wait_ticks(int ticks) {
    if (ticks <= 0) return;
    if (g_fixed_time) {
        g_extra_ticks += static_cast<uint32_t>(ticks);
        return;
    }
    ::usleep(static_cast<useconds_t>(ticks * 54925));
}

void clock_set_today(ClockDate date) {
    g_fixed_date = true;
    g_date = date;
}

void clock_set_time(ClockTime time) {
    g_fixed_time = true;
    g_time = time;
    g_extra_ticks = 0;
}

void clock_use_host() {
    g_fixed_date = false;
    g_fixed_time = false;
    g_extra_ticks = 0;
}

}  // namespace tw
