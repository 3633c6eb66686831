/*
 * Arms faults on the DOS file calls and checks both what the caller gets back and what is left on
 * disk. Each case works in a temporary home, and a fault stays in force for as long as its
 * ArmedFault object lives. The fault state is shared by the DOS calls rather than tied to one
 * handle, so its counters are read while the fault is still armed.
 */
#include "platform/dos_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/armed_fault.h"
#include "support/temp_home.h"

namespace tw {
namespace {

using testing::ArmedFault;

// Writes "abcd" `times` times to a fresh A.DAT; each write gives its byte count, and a
// write that falls short adds its DOS error.
std::vector<long> write_four(int times) {
    std::vector<long> results;
    int h = dos_create_truncate("A.DAT");
    // With no handle there is nothing to write or close, so a failed creation gives just -1 and
    // its error.
    if (h < 0) return {-1, dos_last_error()};
    for (int i = 0; i < times; ++i) {
        long n = dos_write(h, "abcd", 4);
        results.push_back(n);
        // The error is fetched straight after the short write, before a later call can replace it.
        if (n != 4) results.push_back(dos_last_error());
    }
    dos_close(h);
    return results;
}

TEST(DosFaults, WritesFailAsTheFaultSays) {
    struct Case {
        const char* what;
        // In the first case two writes pass, the third stores 3 of its 4 bytes, and the fault then
        // lasts, so the fourth stores none: 4 + 4 + 3 = 11 bytes on disk. Where the flag is false,
        // only one call fails.
        DosFault fault;
        int writes;
        std::vector<long> results;
        // Null means that the file must not exist at all.
        const char* on_disk;
    };
    const Case cases[] = {
        {"full disk after two writes, three bytes of the third get through",
         {DosFaultKind::disk_full, DosFaultCalls::writes, 2, true, 3, ""},
         4,
         {4, 4, 3, DOS_DISK_FULL, 0, DOS_DISK_FULL},
         "abcdabcdabc"},
        {"one failing write, the next one works",
         {DosFaultKind::write_fault, DosFaultCalls::writes, 1, false, 0, ""},
         3,
         {4, -1, DOS_WRITE_FAULT, 4},
         "abcdabcd"},
        {"a fault on another file leaves this one alone",
         {DosFaultKind::write_fault, DosFaultCalls::writes, 0, true, 0, "b.dat"},
         2,
         {4, 4},
         "abcdabcd"},
        {"a stop at the second write keeps the first",
         {DosFaultKind::stop, DosFaultCalls::writes, 1, true, 0, ""},
         3,
         {4, -1, DOS_WRITE_FAULT, -1, DOS_WRITE_FAULT},
         "abcd"},
        {"a creation on a full disk fails",
         {DosFaultKind::disk_full, DosFaultCalls::changes, 0, true, 0, ""},
         1,
         {-1, DOS_DISK_FULL},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempHome home;
        std::vector<long> got;
        {
            // The inner block ends the fault before the disk is checked.
            ArmedFault armed(c.fault);
            got = write_four(c.writes);
        }
        EXPECT_EQ(got, c.results);
        if (c.on_disk) EXPECT_EQ(home.read_file("A.DAT"), c.on_disk);
        else EXPECT_FALSE(home.exists("A.DAT"));
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
}

TEST(DosFaults, AStopFreezesTheDiskButKeepsReading) {
    testing::TempHome home;
    home.write_file("OLD.DAT", "kept");
    // One change is let through, so the creation succeeds and the write after it is the first call
    // refused.
    ArmedFault armed({DosFaultKind::stop, DosFaultCalls::changes, 1, true, 0, ""});
    int h = dos_create("NEW.DAT");  // the first change still happens
    ASSERT_GE(h, 0);
    EXPECT_FALSE(dos_fault_struck());
    EXPECT_EQ(dos_write(h, "x", 1), -1);
    EXPECT_TRUE(dos_fault_struck());
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_delete("OLD.DAT"), -1);
    EXPECT_EQ(dos_rename("OLD.DAT", "RENAMED.DAT"), -1);
    EXPECT_EQ(dos_make_directory("SUB"), -1);
    // A refused truncation must not empty the file first; the read below still finds its 4 bytes.
    EXPECT_EQ(dos_create_truncate("OLD.DAT"), -1);
    EXPECT_EQ(dos_create("OTHER.DAT"), -1);
    int r = dos_open("OLD.DAT", DosAccess::read);
    ASSERT_GE(r, 0);
    char buf[8] = {};
    EXPECT_EQ(dos_read(r, buf, sizeof buf), 4);
    dos_close(r);
    EXPECT_EQ(home.read_file("OLD.DAT"), "kept");
    EXPECT_EQ(home.read_file("NEW.DAT"), "");
    EXPECT_FALSE(home.exists("RENAMED.DAT"));
    EXPECT_FALSE(home.exists("SUB"));
    EXPECT_FALSE(home.exists("OTHER.DAT"));
}

TEST(DosFaults, ADryRunCountsTheCallsAndDisarmingHeals) {
    testing::TempHome home;
    {
        // The limit of 1000 is never reached, so the calls are only counted; closing the file adds
        // nothing to the count.
        ArmedFault armed({DosFaultKind::stop, DosFaultCalls::changes, 1000, true, 0, ""});
        EXPECT_EQ(write_four(3), (std::vector<long>{4, 4, 4}));
        EXPECT_EQ(dos_fault_calls_seen(), 4) << "one truncating create and three writes";
        EXPECT_FALSE(dos_fault_struck());
    }
    {
        // Only writes count here, so the creation passes and the very first write fails.
        ArmedFault armed({DosFaultKind::write_fault, DosFaultCalls::writes, 0, true, 0, ""});
        EXPECT_EQ(write_four(1), (std::vector<long>{-1, DOS_WRITE_FAULT}));
    }
    EXPECT_EQ(write_four(1), (std::vector<long>{4}));
    EXPECT_EQ(home.read_file("A.DAT"), "abcd");
}

}  // namespace
}  // namespace tw
