// The load through the window read (load_history, and the workers' shared read with
// finish_price_window) against the walk day by day through the price-file read cache,
// over generated price files that mix in what real and damaged files hold: erased and
// blank records, closes at or below zero, wild prices, files cut inside a block or ending
// before the market date, first dates on a weekend, holidays. The days, prices, plot range
// and the file's bytes afterwards (a short file is extended) must be the same.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "analysis/history.h"
#include "analysis_fixture.h"

namespace tw {
namespace {

using testing::DATA_PATH;

constexpr DayNumber MONDAY = 3290;  // 01/02/89

struct Generated {
    std::string bytes;
    DayNumber market = 0;
    HolidayTable holidays;
    int days = ANALYSIS_DAYS;
};

void put16(std::string& b, size_t at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

Generated generate(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Generated g;
    const auto first = static_cast<DayNumber>(MONDAY + pick(-3, 3));  // a weekend now and then
    const int records = pick(0, 700);
    std::string& b = g.bytes;
    b.assign(static_cast<size_t>(BLOCK_SIZE) * (2 + records / DAY_RECORDS_PER_BLOCK), '\0');
    PriceHeader header;
    std::strcpy(header.ticker, "T");
    std::strcpy(header.name, "Generated");
    header.first_date = first;
    header.last_date = static_cast<DayNumber>(pick(0, 9) == 0 ? first : first + records * 7 / 5 + pick(-20, 20));
    header.status = 'A';
    encode_price_header(header, reinterpret_cast<uint8_t*>(b.data()));
    int whole = pick(1, 300), part = 0;
    for (int r = 0; r < records; ++r) {
        const size_t at = static_cast<size_t>(BLOCK_SIZE) * (1 + r / DAY_RECORDS_PER_BLOCK) +
                          static_cast<size_t>(r % DAY_RECORDS_PER_BLOCK) * DAY_RECORD_SIZE;
        const int kind = pick(0, 99);
        if (kind < 4) continue;  // erased: zeros
        if (kind < 7) {
            std::memset(b.data() + at, 0x20, DAY_RECORD_SIZE);  // blank
            continue;
        }
        if (kind < 10) {
            for (int i = 0; i < DAY_RECORD_SIZE; ++i)
                b[at + static_cast<size_t>(i)] = static_cast<char>(pick(0, 255));
            continue;
        }
        whole = std::max(0, whole + pick(-2, 2));
        part = pick(0, 9999);
        put16(b, at, whole + 1);
        put16(b, at + 2, part);
        put16(b, at + 4, whole > 0 ? whole - 1 : 0);
        put16(b, at + 6, part);
        put16(b, at + 8, kind < 12 ? 0 : whole);  // a close of zero now and then
        put16(b, at + 10, kind < 12 ? 0 : part);
        const int volume = pick(0, 0xFFFFFF);
        b[at + 12] = static_cast<char>(volume & 0xFF);
        b[at + 13] = static_cast<char>((volume >> 8) & 0xFF);
        b[at + 14] = static_cast<char>(volume >> 16);
    }
    // Cut inside a block, or before the market date's block, now and then.
    if (pick(0, 3) == 0 && b.size() > 600)
        b.resize(static_cast<size_t>(pick(520, static_cast<int>(b.size()) - 1)));
    const DayNumber last = header.last_date;
    switch (pick(0, 5)) {
        case 0: g.market = static_cast<DayNumber>(first + pick(-5, 5)); break;
        case 1: g.market = static_cast<DayNumber>(last + pick(1, 60)); break;  // past the end of the file
        default: g.market = static_cast<DayNumber>(first + pick(0, std::max(0, last - first))); break;
    }
    for (int i = 0, n = pick(0, HOLIDAY_SLOTS); i < n; ++i)
        g.holidays.day[i] = static_cast<DayNumber>(g.market - pick(0, 400));
    g.days = pick(0, 3) == 0 ? CHART_DAYS : ANALYSIS_DAYS;
    return g;
}

// The load of the reference walk: load_history's results from the header and the walk
// through read_day_record.
int16_t load_day_by_day(History& h, const std::string& ticker, DayNumber market, int days,
                        WindowExtremes& extremes) {
    PriceHeader header;
    const int handle = open_price_file(DATA_PATH + ticker, &header);
    if (handle < 0) return LOAD_NO_FILE;
    int16_t result = LOAD_OK;
    if (market < header.first_date) result = LOAD_NO_DATA_DATE;
    else if (header.first_date == header.last_date) result = LOAD_NO_DATA;
    else if (!fill_history_days(h, handle, header.first_date, market, days, extremes)) result = LOAD_NO_DATA_DATE;
    dos_close(handle);
    return result;
}

// The workers' way: the shared read, the walk, the whole file when the window was short,
// then the extension on the run's thread.
int16_t load_shared(History& h, const std::string& ticker, DayNumber market, int days) {
    const std::string base = DATA_PATH + ticker;
    PriceWindowRequest request;
    request.newest = market;
    request.records_back = history_records_back(days);
    PriceFileWindow window;
    DayNumber first = 0, last = 0;
    for (;;) {
        if (read_price_window_shared(price_window_host_path(base), request, holiday_table, window) !=
            PriceWindowRead::ok)
            return LOAD_NO_FILE;
        WindowFill fill = WindowFill::filled;
        const int16_t result = history_from_window(h, window, market, holiday_table, first, last, nullptr, days,
                                                   PLOT_PRICE_HEIGHT, &fill);
        finish_price_window(base, window);
        if (fill != WindowFill::short_window || request.whole) return result;
        request.whole = true;
    }
}

void expect_same_days(const History& a, const History& b, int days, const std::string& what) {
    EXPECT_EQ(std::memcmp(a.high, b.high, sizeof(float) * static_cast<size_t>(days)), 0) << what << " highs";
    EXPECT_EQ(std::memcmp(a.low, b.low, sizeof(float) * static_cast<size_t>(days)), 0) << what << " lows";
    EXPECT_EQ(std::memcmp(a.close, b.close, sizeof(float) * static_cast<size_t>(days)), 0) << what << " closes";
    EXPECT_EQ(std::memcmp(a.volume, b.volume, sizeof(int32_t) * static_cast<size_t>(days)), 0)
        << what << " volumes";
    EXPECT_EQ(std::memcmp(a.day, b.day, sizeof(DayNumber) * static_cast<size_t>(days)), 0) << what << " days";
}

TEST(WindowLoad, SameDaysAndFileBytesAsTheWalkDayByDay) {
    testing::TempHome home;
    dos_make_directory("C:\\ORV");
    dos_make_directory("C:\\ORV\\DATA");
    std::mt19937 rng(25);
    int loaded = 0, extended = 0;
    for (int n = 0; n < 400; ++n) {
        const Generated g = generate(rng);
        holiday_table = g.holidays;
        for (const char* ticker : {"A", "B", "C"})
            home.write_file(std::string("ORV/DATA/") + ticker + ".DAT", g.bytes);
        const std::string what = "case " + std::to_string(n);

        History window_h{}, walk_h{}, shared_h{};
        DayNumber first = 0, last = 0;
        char name[PRICE_NAME_WIDTH + 1];
        WindowExtremes walk_extremes;
        const int16_t by_window = load_history(window_h, DATA_PATH, "A", g.market, first, last, name, g.days,
                                               PLOT_PRICE_HEIGHT);
        const int16_t by_walk = load_day_by_day(walk_h, "B", g.market, g.days, walk_extremes);
        const int16_t by_shared = load_shared(shared_h, "C", g.market, g.days);
        ASSERT_EQ(by_window, by_walk) << what;
        ASSERT_EQ(by_shared, by_walk) << what;
        const std::string after = home.read_file("ORV/DATA/A.DAT");
        EXPECT_TRUE(after == home.read_file("ORV/DATA/B.DAT")) << what << ": the file after the walk differs";
        EXPECT_TRUE(after == home.read_file("ORV/DATA/C.DAT"))
            << what << ": the file after the shared read differs";
        if (after.size() != g.bytes.size()) ++extended;
        if (by_walk != LOAD_OK) continue;
        ++loaded;
        expect_same_days(window_h, walk_h, g.days, what);
        expect_same_days(shared_h, walk_h, g.days, what + " (shared)");
        EXPECT_EQ(window_h.range_low, walk_extremes.lowest_low) << what;
        EXPECT_EQ(window_h.max_volume, walk_extremes.highest_volume) << what;
        const double margin = (static_cast<double>(walk_extremes.highest_high) - walk_extremes.lowest_low) * 0.1 +
                              0.5;
        EXPECT_EQ(window_h.range_high, static_cast<float>(walk_extremes.highest_high + margin)) << what;
        EXPECT_EQ(std::memcmp(&shared_h.range_low, &window_h.range_low, sizeof(float) * 2), 0) << what;
        EXPECT_EQ(shared_h.price_scale, window_h.price_scale) << what;
    }
    holiday_table = {};
    // The generator reaches the cases it is for.
    EXPECT_GT(loaded, 150);
    EXPECT_GT(extended, 20);
}

// Only a plain file that may be written is a price file to a load, on both read paths,
// and nothing blocks: a FIFO (no writer), a folder, a symbolic link to a good price file
// and a file without write permission are all not on file.
TEST(WindowLoad, WhatIsNotAPlainWritableFileIsNotOnFile) {
    testing::TempHome home;
    auto days = testing::trading_days_from(MONDAY, 30);
    testing::write_price_file("GOOD", MONDAY, days, std::vector<testing::Bar>(30, testing::Bar{11, 9, 10, 100}));
    const std::string folder = home.file("ORV/DATA/");
    ASSERT_EQ(::mkfifo((folder + "FIFO.DAT").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder + "DIR.DAT").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((folder + "GOOD.DAT").c_str(), (folder + "LINK.DAT").c_str()), 0);
    std::filesystem::copy_file(folder + "GOOD.DAT", folder + "LOCKED.DAT");
    ASSERT_EQ(::chmod((folder + "LOCKED.DAT").c_str(), 0400), 0);
    const bool root = ::geteuid() == 0;  // root writes whatever the mode says

    PriceWindowRequest request;
    request.newest = days.back();
    request.records_back = history_records_back(ANALYSIS_DAYS);
    for (const char* ticker : {"GOOD", "FIFO", "DIR", "LINK", "LOCKED"}) {
        const bool good = std::string(ticker) == "GOOD" || (root && std::string(ticker) == "LOCKED");
        History h{};
        DayNumber first = 0, last = 0;
        char name[PRICE_NAME_WIDTH + 1];
        EXPECT_EQ(load_history(h, DATA_PATH, ticker, days.back(), first, last, name),
                  good ? LOAD_OK : LOAD_NO_FILE)
            << ticker;
        PriceFileWindow window;
        EXPECT_EQ(
            read_price_window_shared(price_window_host_path(DATA_PATH + ticker), request, holiday_table, window),
            good ? PriceWindowRead::ok : PriceWindowRead::no_file)
            << ticker;
    }
    EXPECT_EQ(dos_open_handle_count(), 0);
}

}  // namespace
}  // namespace tw
