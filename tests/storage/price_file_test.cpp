/*
 * Runs the price file calls against a temporary DOS drive and checks both their results and the
 * raw bytes they leave. Trading days map to 15-byte records, 34 to a 512-byte block, after a
 * header in block 1. Days go in one at a time through write_day_record, or through
 * write_day_buffered, which holds blocks until flush_price_file or an earlier need writes them
 * out. Plain reads may be answered from a cached block, so the order of writes, forced reads and
 * cache resets matters.
 */
#include "storage/price_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "support/armed_fault.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// With no holidays, MONDAY + 7 * w is 5 * w trading days later, so it is record 5 * w + 1.
constexpr DayNumber MONDAY = 3290;  // 01/02/89
const std::string DATA = "C:\\ORV\\DATA\\";

class PriceFileTest : public ::testing::Test {
protected:
    // The holiday table and the price cache outlive a test. A leftover holiday would shift the
    // record numbers, and a leftover block could answer for an earlier test's file. Writing .keep
    // makes the folder exist, because create_price_file fails without it.
    void SetUp() override {
        holiday_table = {};
        reset_price_cache();
        home.write_file("ORV/DATA/.keep", "");
    }
    // Returns an open handle, which the caller must close or hand to flush_price_file.
    int create(const std::string& ticker = "IBM", DayNumber first = MONDAY) {
        return create_price_file(DATA, ticker, "Intl Business Machines", first, 'S', "NY", "CO", 'Y');
    }
    std::string bytes(const std::string& file = "ORV/DATA/IBM.DAT") const { return home.read_file(file); }

    testing::TempHome home;
};

// The block is (record - 1) / 34 + 2 and the offset (record - 1) % 34 * 15. Record 30 gives 29 /
// 34 + 2 = 2 and 29 * 15 = 435; record 35 gives 34 / 34 + 2 = 3 and offset 0.
TEST(PriceFileAddress, RecordBlockAndOffsetFromTradingDays) {
    holiday_table = {};
    struct Case {
        int day;
        long record, block;
        int offset;
    } cases[] = {
        {MONDAY, 1, 2, 0},
        {MONDAY + 5 * 7 + 4, 30, 2, 435},  // Friday of the fifth following week
        {MONDAY + 6 * 7 + 4, 35, 3, 0},    // 34 trading days after the first date
        {MONDAY + 5, 6, 2, 75},            // Saturday shares the next Monday's record
        {MONDAY + 6, 6, 2, 75},
        {MONDAY + 7, 6, 2, 75},
    };
    for (const auto& c : cases) {
        PriceRecordAddress a = price_record_address(MONDAY, static_cast<DayNumber>(c.day));
        EXPECT_EQ(a.record, c.record) << c.day;
        EXPECT_EQ(a.block, c.block) << c.day;
        EXPECT_EQ(a.offset, c.offset) << c.day;
    }
    // A record number below 1 marks a day before the file's first date: reading it returns 0, and
    // the buffered writer skips it.
    EXPECT_LT(price_record_address(MONDAY, MONDAY - 3).record, 1);  // the Friday before
}

// price_file_path checks a ticker before joining it to the folder, while price_file_name judges
// just the last part of a finished path. Both add XX to a device name, in either case, because DOS
// opens the device even when an extension follows.
TEST(PriceFileName, ReservedDeviceNamesAndUnsafeTickers) {
    EXPECT_EQ(price_file_path(DATA, "CON"), DATA + "CONXX.DAT");
    EXPECT_EQ(price_file_path(DATA, "nul"), DATA + "nulXX.DAT");
    EXPECT_EQ(price_file_path(DATA, "CONX"), DATA + "CONX.DAT");
    EXPECT_EQ(price_file_path(DATA, "BRK-B"), DATA + "BRK-B.DAT");
    EXPECT_EQ(price_file_name("C:\\ORV\\DATA\\PRN"), "C:\\ORV\\DATA\\PRNXX.DAT");
    EXPECT_EQ(price_file_name("C:\\AUX\\IBM"), "C:\\AUX\\IBM.DAT");  // only the last part counts
    EXPECT_EQ(price_file_name("C:AUX"), "C:AUXXX.DAT");
    // One dash inside a ticker is accepted, as in BRK-B. Refused are a leading or second dash,
    // nine characters, and dots, blanks or separators.
    for (const char* bad : {"", "ABCDEFGHI", "-AB", "A--B", "A-B-C", "..", "A\\B", "A/B", "A.B", "A B"})
        EXPECT_EQ(price_file_path(DATA, bad), "") << bad;
    EXPECT_EQ(price_file_name("C:\\ORV\\DATA\\..\\X"), "C:\\ORV\\DATA\\..\\X.DAT");  // folder is the caller's
    EXPECT_EQ(price_file_name("C:\\ORV\\DATA\\"), "");
}

TEST_F(PriceFileTest, CreateWritesFiveBlocksAndTheHeader) {
    int h = create();
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_close(h), 0);
    std::string b = bytes();
    ASSERT_EQ(b.size(), 5u * 512);
    EXPECT_EQ(b.substr(0, 8), std::string("IBM\0\0\0\0\0", 8));
    EXPECT_EQ(b.substr(8, 23), std::string("Intl Business Machines\0", 23));
    EXPECT_EQ(b[44], 'S');
    EXPECT_EQ(b.substr(45, 2), "NY");
    EXPECT_EQ(b.substr(47, 2), b.substr(49, 2));  // first date = last date
    // 3290 is 218 + 256 * 12, low byte first. The casts keep 218 from turning negative where char
    // is signed.
    EXPECT_EQ(static_cast<uint8_t>(b[47]) + 256 * static_cast<uint8_t>(b[48]), MONDAY);
    EXPECT_EQ(b.substr(51, 5), "ZKLVZ");
    EXPECT_EQ(b.substr(56, 2), "CO");
    EXPECT_EQ(b[58], 'Y');
    EXPECT_EQ(b[59], 'A');
    EXPECT_EQ(b.substr(60, 8), "01/02/89");
    // The four record blocks start as zeros and have room for 4 * 34 = 136 days before the file
    // must grow.
    EXPECT_EQ(b.substr(68), std::string(b.size() - 68, '\0'));

    PriceHeader header;
    h = open_price_file(DATA + "IBM", &header);
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_STREQ(header.name, "Intl Business Machines");
    EXPECT_EQ(header.first_date, MONDAY);
    EXPECT_EQ(header.last_date, MONDAY);
    EXPECT_TRUE(header.marker_ok);
    EXPECT_EQ(open_price_file(DATA + "MSFT"), -1);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(PriceFileTest, CreateRefusesBadTickerAndMissingFolder) {
    EXPECT_EQ(create("..\\X"), -1);
    EXPECT_EQ(create_price_file("C:\\NOWHERE\\", "IBM", "x", MONDAY, 'S', "", "", 'N'), -1);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(PriceFileTest, RecordThirtyOfAMondayFileIsInBlockTwoAtOffset435) {
    int h = create();
    ASSERT_GE(h, 0);
    DayRecord day{12.375f, 11.5f, 12.0625f, 4321};
    DayNumber friday = MONDAY + 5 * 7 + 4;
    // The result is 512 because the whole block is written, although just 15 bytes of it change.
    EXPECT_EQ(write_day_record(h, MONDAY, friday, day), 512);
    DayRecord back;
    EXPECT_EQ(read_day_record(true, h, MONDAY, friday, back), 1);
    dos_close(h);
    EXPECT_FLOAT_EQ(back.high, 12.375f);
    EXPECT_FLOAT_EQ(back.low, 11.5f);
    EXPECT_FLOAT_EQ(back.close, 12.0625f);
    EXPECT_EQ(back.volume, 4321);
    std::string b = bytes();
    // A price is two 16-bit numbers, low byte first: the whole part, then ten-thousandths. 12.375
    // is 12 and 3750 (0x0ea6), 11.5 is 11 and 5000 (0x1388), 12.0625 is 12 and 625 (0x0271). The
    // volume takes three bytes: 4321 is 0x0010e1.
    const std::string expected("\x0c\x00\xa6\x0e\x0b\x00\x88\x13\x0c\x00\x71\x02\xe1\x10\x00", 15);
    EXPECT_EQ(b.substr(512 + 435, 15), expected);
    EXPECT_EQ(b.substr(512, 435), std::string(435, '\0'));
}

// Reading a day past the end succeeds: the file grows as far as that day's block, here from five
// blocks to seven, and the day reads as zeros. Such a read therefore needs a handle that can
// write.
TEST_F(PriceFileTest, ReadPastTheEndExtendsWithZeroBlocks) {
    int h = create();
    ASSERT_GE(h, 0);
    DayRecord day{1, 1, 1, 1};
    DayNumber far_day = MONDAY + 7 * 40;  // record 201: block 7
    EXPECT_EQ(read_day_record(false, h, MONDAY, far_day, day), 1);
    EXPECT_EQ(day.high, 0.0f);
    EXPECT_EQ(day.volume, 0);
    EXPECT_EQ(read_day_record(false, h, MONDAY, MONDAY - 3, day), 0);  // the Friday before the first date
    dos_close(h);
    std::string b = bytes();
    EXPECT_EQ(b.size(), 7u * 512);
    EXPECT_EQ(b.substr(5 * 512), std::string(2 * 512, '\0'));
}

// When a file ends in mid-block, growing it must keep the bytes there and fill the rest with
// zeros, whether the wanted day lies in that block or beyond it.
TEST_F(PriceFileTest, ExtensionKeepsThePartialLastBlock) {
    int h = create();
    ASSERT_GE(h, 0);
    dos_close(h);
    // A file cut short in block 6: 100 bytes of records survive.
    std::string tail(100, '\0');
    for (int i = 0; i < 100; ++i) tail[i] = static_cast<char>(i + 1);
    for (bool read_in_partial_block : {true, false}) {
        SCOPED_TRACE(read_in_partial_block);
        // Puts the short file back, since the pass before has lengthened it.
        home.write_file("ORV/DATA/IBM.DAT", bytes().substr(0, 5 * 512) + tail);
        h = open_price_file(DATA + "IBM");
        ASSERT_GE(h, 0);
        // The file was replaced behind the cache, which could still hold a block from the pass
        // before.
        reset_price_cache();
        // Block 6 holds records 137..170; block 8 records 205..
        DayNumber day = read_in_partial_block ? MONDAY + 7 * 27 + 2 : MONDAY + 7 * 41;
        DayRecord rec;
        ASSERT_EQ(read_day_record(false, h, MONDAY, day, rec), 1);
        dos_close(h);
        std::string b = bytes();
        // 27 weeks and 2 days are 137 trading days, record 138 in block 6. 41 weeks are 205,
        // record 206 in block 205 / 34 + 2 = 8.
        EXPECT_EQ(b.size(), (read_in_partial_block ? 6u : 8u) * 512);
        EXPECT_EQ(b.substr(5 * 512, 100), tail);
        EXPECT_EQ(b.substr(5 * 512 + 100), std::string(b.size() - 5 * 512 - 100, '\0'));
        // The volume starts 12 bytes into the record, at tail index 27, where the bytes are 28, 29
        // and 30: 0x1e1d1c with the low byte first.
        if (read_in_partial_block) {
            // Record 138 lies at offset 15 of block 6: bytes 16..30 of the tail.
            EXPECT_EQ(rec.volume, 0x1e1d1c);
        }
    }
}

// write_day_record changes the file but not the cached block, so a caller who wants to see its own
// write must force the read or drop the cache.
TEST_F(PriceFileTest, CacheServesTheBlockUntilForcedOrReset) {
    int h = create();
    ASSERT_GE(h, 0);
    DayRecord rec;
    ASSERT_EQ(read_day_record(false, h, MONDAY, MONDAY + 1, rec), 1);
    ASSERT_EQ(write_day_record(h, MONDAY, MONDAY + 1, DayRecord{5, 4, 4.5f, 7}), 512);
    read_day_record(false, h, MONDAY, MONDAY + 1, rec);
    EXPECT_EQ(rec.high, 0.0f);  // the cached block
    read_day_record(true, h, MONDAY, MONDAY + 1, rec);
    EXPECT_EQ(rec.high, 5.0f);
    ASSERT_EQ(write_day_record(h, MONDAY, MONDAY + 2, DayRecord{6, 4, 4.5f, 7}), 512);
    // Handle 0 reads nothing but drops the cached block. That block was read before MONDAY + 2 was
    // written, so the plain read below finds 6 only because it goes back to the file.
    EXPECT_EQ(read_day_record(false, 0, MONDAY, MONDAY + 2, rec), 0);
    read_day_record(false, h, MONDAY, MONDAY + 2, rec);
    EXPECT_EQ(rec.high, 6.0f);
    dos_close(h);
}

// Two spaces read as 0x2020 = 8224, both for the whole part and for the ten-thousandths, hence
// 8224.8224. The read still reports success, so a caller has to recognise the value itself.
TEST_F(PriceFileTest, SpaceFilledRecordReadsAsTheMarkerHigh) {
    int h = create();
    ASSERT_GE(h, 0);
    dos_close(h);
    std::string b = bytes();
    b.replace(512, 15, std::string(15, ' '));
    home.write_file("ORV/DATA/IBM.DAT", b);
    h = open_price_file(DATA + "IBM");
    DayRecord rec;
    ASSERT_EQ(read_day_record(false, h, MONDAY, MONDAY, rec), 1);
    dos_close(h);
    EXPECT_FLOAT_EQ(rec.high, 8224.8224f);
    EXPECT_EQ(rec.volume, 0x202020);
}

// DayRecord holds high, low, close and volume in that order. The first day's 10.25 and 10.5 are
// exchanged, its close of 99 lies outside that range and becomes the midpoint 10.375, and its
// volume is held to the three-byte limit.
TEST_F(PriceFileTest, BufferedWriterExchangesLowAndHighAndFlushRaisesLastDate) {
    int h = create();
    ASSERT_GE(h, 0);
    // Days across three blocks, in order; the first one has low above high.
    EXPECT_EQ(write_day_buffered(h, MONDAY, MONDAY, DayRecord{10.25f, 10.5f, 99, 20000000}), 0);
    for (int w = 1; w < 15; ++w)
        EXPECT_EQ(
            write_day_buffered(h, MONDAY, static_cast<DayNumber>(MONDAY + 7 * w), DayRecord{float(w), 1, 1, w}),
            0);
    EXPECT_EQ(write_day_buffered(h, MONDAY, MONDAY - 7, DayRecord{1, 1, 1, 1}), 0);  // skipped
    EXPECT_EQ(write_day_buffered(0, MONDAY, MONDAY, DayRecord{1, 1, 1, 1}), 0);      // ignored
    // The flush writes out what is held, raises the last date in the header and closes the handle,
    // so h must be opened again before further use.
    EXPECT_EQ(flush_price_file(h), 0);
    EXPECT_EQ(dos_open_handle_count(), 0);

    PriceHeader header;
    h = open_price_file(DATA + "IBM", &header);
    ASSERT_GE(h, 0);
    EXPECT_EQ(header.last_date, MONDAY + 7 * 14);
    DayRecord rec;
    read_day_record(true, h, MONDAY, MONDAY, rec);
    EXPECT_FLOAT_EQ(rec.high, 10.5f);
    EXPECT_FLOAT_EQ(rec.low, 10.25f);
    EXPECT_FLOAT_EQ(rec.close, 10.375f);
    EXPECT_EQ(rec.volume, 16777215);  // saturated, not wrapped
    for (int w = 1; w < 15; ++w) {
        read_day_record(false, h, MONDAY, static_cast<DayNumber>(MONDAY + 7 * w), rec);
        EXPECT_EQ(rec.high, float(w));
        EXPECT_EQ(rec.volume, w);
    }
    // A rewrite that ends earlier leaves the last date.
    EXPECT_EQ(write_day_buffered(h, MONDAY, MONDAY + 7, DayRecord{2, 1, 1, 1}), 0);
    EXPECT_EQ(flush_price_file(h), 0);
    h = open_price_file(DATA + "IBM", &header);
    dos_close(h);
    EXPECT_EQ(header.last_date, MONDAY + 7 * 14);
}

TEST_F(PriceFileTest, BufferedRunsStoreWhatDayByDayWritesStore) {
    // The buffered writer holds runs of blocks; what ends up in the file must be what
    // writing each day into its block gives: across the end of a run, across a gap past
    // the end of the file, and over a partial last block.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> spans;  // trading days from the first date, [from, to)
        bool partial_last_block;
    };
    // Days 0 to 2999 fill blocks 2 to 90. Day 600 lies in block 600 / 34 + 2 = 19, well past the
    // five blocks of a new file. Days 130 to 179 run from block 5 through the partial block 6 into
    // block 7.
    const std::vector<Case> cases = {
        {"3,000 days in a row: several runs", {{0, 3000}}, false},
        {"a gap of many blocks past the end", {{0, 40}, {600, 700}}, false},
        {"days over a partial last block", {{130, 180}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string files[2];
        DayNumber last = 0;
        // Pass 0 writes day by day and gives the reference; pass 1 uses the buffer.
        for (int buffered = 0; buffered < 2; ++buffered) {
            int h = create();
            ASSERT_GE(h, 0);
            dos_close(h);
            if (c.partial_last_block)
                home.write_file("ORV/DATA/IBM.DAT", bytes().substr(0, 5 * 512) + std::string(100, '\x07'));
            h = open_price_file(DATA + "IBM");
            ASSERT_GE(h, 0);
            for (const auto& [from, to] : c.spans) {
                DayNumber day = MONDAY;
                // k counts trading days, so a weekend must advance day but not k.
                for (int k = 0; k < to; ++day) {
                    if (!is_trading_day(day)) continue;
                    if (k >= from) {
                        // The close stays between low and high and the volume below its limit, so
                        // the buffered writer has nothing to correct. The volume k tells the days
                        // apart.
                        const DayRecord r{float(k % 90 + 2), float(k % 90 + 1), float(k % 90 + 1.5), k};
                        if (buffered) {
                            ASSERT_EQ(write_day_buffered(h, MONDAY, day, r), 0);
                        } else {
                            ASSERT_EQ(write_day_record(h, MONDAY, day, r), 512);
                        }
                        last = day;
                    }
                    ++k;
                }
            }
            if (buffered) {
                ASSERT_EQ(flush_price_file(h), 0);
            } else {
                dos_close(h);
            }
            files[buffered] = bytes();
        }
        ASSERT_EQ(files[1].size(), files[0].size());
        // Block 1 is left out because the flush changes the last date there.
        EXPECT_TRUE(files[1].compare(512, std::string::npos, files[0], 512, std::string::npos) == 0);
        PriceHeader header;
        decode_price_header(reinterpret_cast<const uint8_t*>(files[1].data()), header);
        EXPECT_EQ(header.last_date, last);
    }
}

// The last date must come from the days written. With a first date in 1970, a later preset value
// would show up in the header.
TEST_F(PriceFileTest, FlushRaisesTheLastDateOnlyToADayWritten) {
    const DayNumber first = EARLIEST_MARKET_DATE;  // 09/01/70, long before the writer's start day
    struct Case {
        int weeks;  // days written: the first date and the same weekday of each later week
        DayNumber want_last;
    } cases[] = {
        {-1, first},                      // nothing written: the date stays
        {0, first},                       // only the first date
        {52, DayNumber(first + 7 * 52)},  // a year of 1970s data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeks);
        int h = create("IBM", first);
        ASSERT_GE(h, 0);
        for (int w = 0; w <= c.weeks; ++w)
            write_day_buffered(h, first, static_cast<DayNumber>(first + 7 * w), DayRecord{2, 1, 1, 1});
        EXPECT_EQ(flush_price_file(h), 0);
        PriceHeader header;
        h = open_price_file(DATA + "IBM", &header);
        ASSERT_GE(h, 0);
        dos_close(h);
        EXPECT_EQ(header.last_date, c.want_last);
        dos_delete(price_file_path(DATA, "IBM"));
    }
}

// A read-only handle makes the writes fail. The buffered writer still returns 0 for the first day,
// which it merely holds, so the error appears in a later call and the flush result has to be
// checked too.
TEST_F(PriceFileTest, FailedWritesAreReported) {
    int h = create();
    ASSERT_GE(h, 0);
    dos_close(h);
    h = dos_open(price_file_path(DATA, "IBM"), DosAccess::read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(write_day_record(h, MONDAY, MONDAY, DayRecord{1, 1, 1, 1}), -1);
    DayRecord rec;
    EXPECT_EQ(read_day_record(false, h, MONDAY, MONDAY + 7 * 40, rec), -1);  // cannot extend
    EXPECT_EQ(write_day_buffered(h, MONDAY, MONDAY, DayRecord{1, 1, 1, 1}), 0);
    // Block 4 does not follow block 2: the held block is written back, and that fails.
    EXPECT_EQ(write_day_buffered(h, MONDAY, MONDAY + 7 * 20, DayRecord{1, 1, 1, 1}), -1);
    // A failed flush still closes the handle, as the count below shows.
    EXPECT_EQ(flush_price_file(h), -1);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

// Both binary dates stay and are handed back through the pointers, whereas the date text at offset
// 60 comes from texts. Here it reads 02/03/89 beside a stored first date of 01/02/89.
TEST_F(PriceFileTest, UpdateHeaderRewritesTextsAndKeepsDates) {
    int h = create();
    ASSERT_GE(h, 0);
    dos_close(h);
    PriceHeader texts;
    std::snprintf(texts.ticker, sizeof texts.ticker, "IBM");
    std::snprintf(texts.name, sizeof texts.name, "New Name");
    texts.type_code = 'P';
    std::snprintf(texts.market, sizeof texts.market, "AM");
    std::snprintf(texts.group, sizeof texts.group, "XY");
    texts.options = 'N';
    texts.status = 'I';
    std::snprintf(texts.first_date_text, sizeof texts.first_date_text, "02/03/89");
    DayNumber first = 0, last = 0;
    EXPECT_EQ(update_price_header(DATA + "IBM", texts, &first, &last), 0);
    EXPECT_EQ(first, MONDAY);
    EXPECT_EQ(last, MONDAY);
    std::string b = bytes();
    // The 28 zeros show that the rest of the longer old name is cleared.
    EXPECT_EQ(b.substr(8, 36), "New Name" + std::string(28, '\0'));
    EXPECT_EQ(b.substr(44, 3), "PAM");
    EXPECT_EQ(b.substr(56, 12), "XYNI02/03/89");
    EXPECT_EQ(static_cast<uint8_t>(b[47]) + 256 * static_cast<uint8_t>(b[48]), MONDAY);
    EXPECT_EQ(update_price_header(DATA + "MSFT", texts), -1);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(PriceFileCreate, AFullDiskLeavesNoFileBehind) {
    // The disk fills up inside the creation's write: nothing, part of the header, all but
    // the last byte of the five blocks reach it.
    for (long reached : {0L, 100L, 5L * 512 - 1}) {
        SCOPED_TRACE(reached);
        testing::TempHome home;
        dos_make_directory("C:\\DATA");
        {
            // The fault covers writes, so the clean-up can still delete the file, and it ends with
            // this block, before the folder is looked at.
            testing::ArmedFault full({DosFaultKind::disk_full, DosFaultCalls::writes, 0, true, reached, ""});
            EXPECT_EQ(create_price_file("C:\\DATA\\", "IBM", "x", 16000, 'S', "", "", 'N'), -1);
            // Shows that the creation failed because of the fault and not for some other reason.
            EXPECT_TRUE(dos_fault_struck());
        }
        EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
}

}  // namespace
}  // namespace tw
