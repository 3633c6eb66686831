/*
 * Runs write_beside_and_replace in a temporary home, where the new text is written to a work file
 * that then replaces the note. The first test covers runs that succeed. The second counts the file
 * changes of one good run, repeats the run with a stop at each of them, and then makes the write
 * itself fail.
 */
#include "storage/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos.h"
#include "platform/dos_faults.h"
#include "support/armed_fault.h"
#include "support/temp_home.h"

namespace tw {
namespace {

constexpr const char* PLACE = "C:\\NOTE.TXT";
constexpr const char* WORK = "C:\\NOTE.NEW";

TEST(FileReplace, TheNewBytesTakeThePlaceWholeAndNoWorkFileStays) {
    struct Case {
        const char* what;
        bool old_file;
        const char* stale_work;  // a work file left by an earlier run, or nullptr
        bool owner_only;
    };
    const Case cases[] = {
        {"no file yet", false, nullptr, false},
        {"over an old file", true, nullptr, false},
        {"over a longer stale work file", true, "a stale work file much longer than the note", false},
        {"owner only, over a stale work file", true, "a stale work file much longer than the note", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempHome home;
        if (c.old_file) home.write_file("NOTE.TXT", "the old note, longer than the new one\n");
        if (c.stale_work) home.write_file("NOTE.NEW", c.stale_work);
        ASSERT_TRUE(write_beside_and_replace(WORK, PLACE, "new\n", c.owner_only));
        // The new text is four bytes, shorter than the old note and the stale work file, so a tail
        // of either left behind would show here.
        EXPECT_EQ(home.read_file("NOTE.TXT"), "new\n");
        EXPECT_FALSE(home.exists("NOTE.NEW"));
        struct stat st {};
        ASSERT_EQ(stat(home.file("NOTE.TXT").c_str(), &st), 0);
        // The mask drops the file type bits. In the owner-only case a work file already exists, so
        // its earlier mode must not carry over to the note.
        if (c.owner_only) {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
}

TEST(FileReplace, AStopAtAnyChangeLeavesTheOldFileOrTheNewOneAndAFailedWriteSaysSo) {
    testing::TempHome home;
    const std::string old_note = "the old note\n";
    const std::string new_note = "the new note, written whole\n";
    DosFault f;
    f.calls = DosFaultCalls::changes;
    long calls = 0;
    home.write_file("NOTE.TXT", old_note);
    {
        f.kind = DosFaultKind::stop;
        // Set far beyond the calls of one run, so the stop never fires and the armed fault only
        // counts.
        f.after = 1L << 30;
        testing::ArmedFault dry(f);
        ASSERT_TRUE(write_beside_and_replace(WORK, PLACE, new_note));
        calls = dos_fault_calls_seen();
    }
    ASSERT_GE(calls, 3);  // create, write, replace
    for (long k = 0; k < calls; ++k) {
        SCOPED_TRACE(k);
        home.write_file("NOTE.TXT", old_note);
        {
            f.kind = DosFaultKind::stop;
            // Lets k changes through and stops at the next: 0 stops the first change, calls - 1
            // the last.
            f.after = k;
            testing::ArmedFault stop(f);
            (void)write_beside_and_replace(WORK, PLACE, new_note);
        }
        const std::string now = home.read_file("NOTE.TXT");
        EXPECT_TRUE(now == old_note || now == new_note) << now;
        // The next run puts the new note in place, whatever the stopped one left.
        EXPECT_TRUE(write_beside_and_replace(WORK, PLACE, new_note));
        EXPECT_EQ(home.read_file("NOTE.TXT"), new_note);
        EXPECT_FALSE(home.exists("NOTE.NEW"));
    }
    for (DosFaultKind kind : {DosFaultKind::write_fault, DosFaultKind::disk_full}) {
        home.write_file("NOTE.TXT", old_note);
        {
            f.kind = kind;
            f.calls = DosFaultCalls::writes;
            f.after = 0;
            f.persistent = false;
            f.partial_bytes = 5;
            testing::ArmedFault failing(f);
            // Unlike a stop, a failed write returns to the function, which must report false,
            // remove its work file and leave the old note alone.
            EXPECT_FALSE(write_beside_and_replace(WORK, PLACE, new_note));
        }
        EXPECT_EQ(home.read_file("NOTE.TXT"), old_note);
        EXPECT_FALSE(home.exists("NOTE.NEW"));
    }
}

}  // namespace
}  // namespace tw
