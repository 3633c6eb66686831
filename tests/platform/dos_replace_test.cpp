// Putting a complete file in the place of another, writing through, and the free space
// of the disk that holds a DOS path.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "support/armed_fault.h"
#include "support/temp_home.h"

namespace tw {
namespace {

TEST(DosReplace, TakesThePlaceOfAnExistingFileInOneStep) {
    testing::TempHome home;
    home.write_file("DATA/IBM.DAT", "old");
    home.write_file("DATA/WORK.TMP", "new");
    // A plain rename never replaces.
    EXPECT_EQ(dos_rename("C:\\DATA\\WORK.TMP", "C:\\DATA\\IBM.DAT"), -1);
    {
        DosFault stop;
        stop.kind = DosFaultKind::stop;
        stop.calls = DosFaultCalls::changes;
        testing::ArmedFault armed(stop);
        EXPECT_EQ(dos_replace("C:\\DATA\\WORK.TMP", "C:\\DATA\\IBM.DAT"), -1);
    }
    EXPECT_EQ(home.read_file("DATA/IBM.DAT"), "old");
    EXPECT_EQ(dos_replace("C:\\DATA\\WORK.TMP", "C:\\DATA\\IBM.DAT"), 0);
    EXPECT_EQ(home.read_file("DATA/IBM.DAT"), "new");
    EXPECT_FALSE(home.exists("DATA/WORK.TMP"));
    EXPECT_EQ(dos_replace("C:\\DATA\\WORK.TMP", "C:\\DATA\\IBM.DAT"), -1);  // nothing to move
    EXPECT_EQ(dos_last_error(), DOS_FILE_NOT_FOUND);
}

TEST(DosCommit, WritesThroughAnOpenHandleOnly) {
    testing::TempHome home;
    const int handle = dos_create("C:\\A.DAT");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_write(handle, "abc", 3), 3);
    EXPECT_EQ(dos_commit(handle), 0);
    ASSERT_EQ(dos_close(handle), 0);
    EXPECT_EQ(dos_commit(handle), -1);
    EXPECT_EQ(dos_last_error(), DOS_INVALID_HANDLE);
}

TEST(DosFreeSpace, AskedOfTheFolderThatHoldsAPath) {
    testing::TempHome home;
    home.write_file("DATA/IBM.DAT", "x");
    const long long folder = dos_free_space_of("C:\\DATA\\");
    EXPECT_GT(folder, 0);
    // A folder not made yet is on the disk of the nearest one above it.
    EXPECT_GT(dos_free_space_of("C:\\DATA\\NEW\\DEEPER\\"), 0);
    EXPECT_GT(dos_free_space_of("C:\\DATA\\IBM.DAT"), 0);
    EXPECT_EQ(dos_free_space_of("Q:\\DATA\\"), -1);  // a drive that is not mapped
}

}  // namespace
}  // namespace tw
