// New price files made whole in memory and put in place in batches: the image is the file
// the day-by-day writer makes; a batch stopped or failed at any change leaves each file
// whole or absent, never says a file is in place that is not, and the next start deletes
// the work files it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/interrupted_work.h"
#include "storage/price_file.h"
#include "support/fault_sweep.h"
#include "support/temp_home.h"

namespace tw {
namespace {

constexpr DayNumber MONDAY = 3290;  // 01/02/89
const std::string DATA = "C:\\DATA\\";

// Each k gives a different record, so a day written to the wrong slot shows in a byte comparison.
// With k = 3 the calls get 120111 for the high, 109967 for the low and 115003 for the close, and
// the volume is 103. For k from 0 up the high rises and the low falls, so the close stays between
// them.
DayRecord day_values(int k) {
    DayRecord r;
    set_day_price(r, DayPrice::high, 120000 + 37 * k);
    set_day_price(r, DayPrice::low, 110000 - 11 * k);
    set_day_price(r, DayPrice::close, 115000 + k);
    r.volume = 100 + k;
    return r;
}

// Record values follow a day's position in the list, not its offset: offsets {3, 4, 7} get
// day_values(0), (1) and (2). An offset may be negative, which gives a day before `first`.
std::vector<NewPriceDay> days_from(DayNumber first, std::initializer_list<int> offsets) {
    std::vector<NewPriceDay> days;
    int k = 0;
    for (int offset : offsets) {
        NewPriceDay d;
        d.day = static_cast<DayNumber>(first + offset);
        d.record = day_values(k++);
        days.push_back(d);
    }
    return days;
}

struct NewPriceFiles : ::testing::Test {
    testing::TempHome home;
    void SetUp() override {
        // The holiday table and the price cache outlive a single test, so both are cleared before
        // each one.
        holiday_table = {};
        reset_price_cache();
        dos_make_directory("C:\\DATA");
    }
    std::vector<std::string> data_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(home.file("DATA")))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order; sorting lets a test compare the whole
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NewPriceFiles, TheImageIsTheFileTheDayByDayWriterMakes) {
    struct Case {
        const char* what;
        DayNumber first;
        std::vector<NewPriceDay> days;
    };
    DayRecord swapped = day_values(3);
    // After the swap the high holds what was set from 109967 and the low what was set from 120111.
    std::swap(swapped.high, swapped.low);  // a low above the high
    std::vector<NewPriceDay> with_swap = days_from(MONDAY, {0, 1});
    with_swap.push_back({static_cast<DayNumber>(MONDAY + 2), swapped});
    const Case cases[] = {
        {"no day", MONDAY, {}},
        {"one day, the first date", MONDAY, days_from(MONDAY, {0})},
        {"a later first day", MONDAY, days_from(MONDAY, {3, 4, 7})},
        {"past the first blocks, with a gap of blocks", MONDAY, days_from(MONDAY, {0, 1, 190, 400, 401})},
        {"a day before the first date", MONDAY, days_from(MONDAY, {-7, 0, 1})},
        {"a low above the high", MONDAY, with_swap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These arguments must stay the same as those given to create_price_file below, or the two
        // files differ for a reason that has nothing to do with the days.
        const PriceHeader header = new_price_header("IBM", "Intl Business Machines", c.first, 'S', "NY", "CO",
                                                    'Y');
        std::vector<uint8_t> image;
        compose_new_price_file(header, c.days, image);

        // The cases share one file name, so the file of the case before has to go first.
        dos_delete(DATA + "IBM.DAT");
        const int h = create_price_file(DATA, "IBM", "Intl Business Machines", c.first, 'S', "NY", "CO", 'Y');
        ASSERT_GE(h, 0);
        for (const NewPriceDay& d : c.days) ASSERT_EQ(write_day_buffered(h, c.first, d.day, d.record), 0);
        ASSERT_EQ(flush_price_file(h), 0);
        const std::string written = home.read_file("DATA/IBM.DAT");
        EXPECT_EQ(std::string(image.begin(), image.end()), written);
    }
}

TEST_F(NewPriceFiles, ABatchStoppedOrFailedAnywhereLeavesEachFileWholeOrAbsent) {
    home.write_file("DATA/EMPTY.DAT", "");  // left by an older program: counts as none
    const char* tickers[] = {"AAA", "EMPTY", "CCC"};
    std::vector<std::string> images;
    // Builds the batch afresh on each call, because placing changes the `placed` flags. The third
    // day's offset is 2, 42 and 82 for the three tickers, so their images differ in their days as
    // well as their headers.
    auto batch = [&] {
        std::vector<NewPriceFile> files;
        int k = 0;
        for (const char* t : tickers) {
            NewPriceFile f;
            f.path = price_file_path(DATA, t);
            f.replaces_empty = std::string(t) == "EMPTY";
            compose_new_price_file(new_price_header(t, "Name", MONDAY, 'S', "", "", 'N'),
                                   days_from(MONDAY, {0, 1, 2 + 40 * k++}), f.image);
            files.push_back(std::move(f));
        }
        return files;
    };
    for (const NewPriceFile& f : batch()) images.emplace_back(f.image.begin(), f.image.end());
    // Taken once EMPTY.DAT exists, so every run starts from a folder holding just that empty file.
    const testing::FolderSnapshot before(home.file("DATA"));
    // Declared outside the lambdas so that the check can read the flags the last operation left.
    // Its order matches `tickers` and `images`, which share the index i.
    std::vector<NewPriceFile> files;
    testing::Sweep sweep;
    sweep.reset = [&] { before.restore(); };
    sweep.operation = [&] {
        files = batch();
        place_new_price_files(DATA, files);
        return files[0].placed && files[1].placed && files[2].placed;
    };
    sweep.check = [&](const testing::SweepRun& run, bool) {
        // The files are judged before finish_interrupted_work runs, so its cleaning up cannot hide
        // a half-written one.
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string name = std::string("DATA/") + tickers[i] + ".DAT";
            // A missing file and a zero-length one both give an empty string, so EMPTY.DAT still
            // untouched counts as absent.
            const std::string now = home.exists(name) ? home.read_file(name) : std::string();
            EXPECT_TRUE(now.empty() || now == images[i]) << name << " is neither whole nor absent";
            // Tested in one direction only: a whole file whose flag is false passes.
            if (files[i].placed) {
                EXPECT_EQ(now, images[i]) << name << " said to be in place";
            }
            // Without this, a batch that placed nothing at all would pass every run.
            if (run.undisturbed()) {
                EXPECT_TRUE(files[i].placed) << name;
            }
        }
        // The next start leaves nothing of the batch's work behind.
        finish_interrupted_work(DATA);
        for (const std::string& n : data_files()) EXPECT_EQ(n.find(".TMP"), std::string::npos) << n;
    };
    const long changes = testing::sweep_every_change(
        sweep, {testing::SweepFault::stop, testing::SweepFault::fail_once, testing::SweepFault::fail_on});
    EXPECT_GE(changes, 9);  // three creates, writes and renames at least
}

TEST_F(NewPriceFiles, TheNextStartDeletesWhatAStoppedBatchLeft) {
    for (const char* n : {"NEWP0000.TMP", "NEWP0001.TMP", "NEWP0002.TMP"})
        home.write_file(std::string("DATA/") + n, "x");
    // Has the prefix and extension of a work file but no four digits, so it must survive and stay
    // out of the count.
    home.write_file("DATA/NEWPX.TMP", "not a work file of a batch");
    const std::vector<std::string> lines = finish_interrupted_work(DATA);
    EXPECT_EQ(lines,
              std::vector<std::string>{"Work files of new price files left by a stopped program: 3 of 3 deleted"});
    EXPECT_EQ(data_files(), std::vector<std::string>{"NEWPX.TMP"});
    // Nothing left: nothing said.
    EXPECT_TRUE(finish_interrupted_work(DATA).empty());
}

}  // namespace
}  // namespace tw
