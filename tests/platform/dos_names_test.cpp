// The folder name cache under the DOS services: a folder is read once for any number of
// lookups, this program's own creates, renames and deletes keep the cache right without
// another read, and a change by another program is seen once the folder's time moved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "support/temp_home.h"

namespace tw {
namespace {

TEST(DosNames, OneFolderReadServesLookupsAndOwnChanges) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\DATA"), 0);
    for (int i = 0; i < 50; ++i) home.write_file("DATA/f" + std::to_string(i) + ".dat", "x");
    const long reads = dos_names::folder_reads();
    // Names spelt otherwise than stored are found; new names are created in capitals.
    EXPECT_TRUE(dos_file_exists("C:\\DATA\\F7.DAT"));
    EXPECT_TRUE(dos_file_exists("C:\\DATA\\F49.DAT"));
    EXPECT_FALSE(dos_file_exists("C:\\DATA\\NEW.DAT"));
    const int h = dos_create("C:\\data\\new.dat");
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_TRUE(home.exists("DATA/NEW.DAT"));
    EXPECT_TRUE(dos_file_exists("C:\\DATA\\new.DAT"));
    ASSERT_EQ(dos_rename("C:\\DATA\\F1.DAT", "C:\\DATA\\MOVED.DAT"), 0);
    EXPECT_FALSE(dos_file_exists("C:\\DATA\\F1.DAT"));
    EXPECT_TRUE(dos_file_exists("C:\\DATA\\moved.dat"));
    ASSERT_EQ(dos_replace("C:\\DATA\\F3.DAT", "C:\\DATA\\MOVED.DAT"), 0);
    EXPECT_FALSE(dos_file_exists("C:\\DATA\\F3.DAT"));
    EXPECT_EQ(home.read_file("DATA/MOVED.DAT"), "x");
    ASSERT_EQ(dos_delete("C:\\DATA\\F2.DAT"), 0);
    EXPECT_FALSE(dos_file_exists("C:\\DATA\\F2.DAT"));
    EXPECT_FALSE(home.exists("DATA/f2.dat"));
    EXPECT_EQ(dos_names::folder_reads() - reads, 1);
}

// A search for one name (as the reduction makes for each file it sizes) is answered from
// the cache: a folder of many files is not read again for every file.
TEST(DosNames, ASearchForOneNameIsALookup) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\DATA"), 0);
    for (int i = 0; i < 50; ++i) home.write_file("DATA/f" + std::to_string(i) + ".dat", std::string(i, 'x'));
    DosFindEntry entry;
    const long reads = dos_names::folder_reads();
    for (int i = 0; i < 50; i += 7) {
        ASSERT_EQ(dos_find_first("C:\\DATA\\F" + std::to_string(i) + ".DAT", entry), 0) << i;
        EXPECT_EQ(entry.name, "F" + std::to_string(i) + ".DAT");
        EXPECT_EQ(entry.size, i);
        EXPECT_FALSE(entry.is_directory);
        EXPECT_EQ(dos_find_next(entry), -1);
    }
    EXPECT_EQ(dos_find_first("C:\\DATA\\NONE.DAT", entry), -1);
    EXPECT_EQ(dos_last_error(), DOS_NO_MORE_FILES);
    EXPECT_EQ(dos_find_first("C:\\NOPE\\F1.DAT", entry), -1);
    EXPECT_EQ(dos_last_error(), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_names::folder_reads() - reads, 1);  // the folder once, for all of them
}

TEST(DosNames, ASearchForOneNameTellsWhatALinkLeadsTo) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\DATA"), 0);
    home.write_file("DATA/target.dat", "12345");
    ASSERT_EQ(::symlink("target.dat", home.file("DATA/LINK.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("gone.dat", home.file("DATA/DANGLE.DAT").c_str()), 0);
    home.write_file("PLAIN.DAT", "x");
    DosFindEntry entry;
    // Spelt as stored, and in another case: the size is that of the file the link leads to.
    for (const char* pattern : {"C:\\DATA\\LINK.DAT", "C:\\DATA\\link.dat"}) {
        ASSERT_EQ(dos_find_first(pattern, entry), 0) << pattern;
        EXPECT_EQ(entry.name, "LINK.DAT");
        EXPECT_EQ(entry.size, 5);
        EXPECT_FALSE(entry.is_directory);
    }
    ASSERT_EQ(dos_find_first("C:\\DATA\\TARGET.DAT", entry), 0);
    EXPECT_EQ(entry.host_name, "target.dat");
    EXPECT_EQ(entry.size, 5);
    // A link that leads nowhere is no file to find.
    EXPECT_EQ(dos_find_first("C:\\DATA\\DANGLE.DAT", entry), -1);
    EXPECT_EQ(dos_last_error(), DOS_NO_MORE_FILES);
    // A folder part that is a plain file is no folder.
    EXPECT_EQ(dos_find_first("C:\\PLAIN.DAT\\F1.DAT", entry), -1);
    EXPECT_EQ(dos_last_error(), DOS_PATH_NOT_FOUND);
}

TEST(DosNames, ChangesByOthersAreSeen) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\INBOX"), 0);
    EXPECT_FALSE(dos_file_exists("C:\\INBOX\\IBM.CSV"));
    home.write_file("INBOX/ibm.csv", "x");
    // Another program's change within the same clock tick as the last look would leave
    // the folder's time as it was; a later tick moves it.
    const struct timespec later[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, home.file("INBOX").c_str(), later, 0), 0);
    EXPECT_TRUE(dos_file_exists("C:\\INBOX\\IBM.CSV"));
    const int h = dos_open("C:\\INBOX\\IBM.CSV", DosAccess::read);
    EXPECT_GE(h, 0);
    dos_close(h);
    // Two names that differ only in case: deleting one leaves the other found.
    home.write_file("INBOX/IBM.csv", "y");
    const struct timespec later_still[2] = {{2, 0}, {2, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, home.file("INBOX").c_str(), later_still, 0), 0);
    ASSERT_EQ(dos_delete("C:\\INBOX\\ibm.csv"), 0);
    EXPECT_TRUE(dos_file_exists("C:\\INBOX\\IBM.CSV"));
}

// The change count of one path moves with changes of that path, in any spelling, and of
// the folders above it, never with changes of its neighbours.
TEST(DosNames, ChangesAtOnePathAreThoseOfThePathAndItsFolders) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\DATA"), 0);
    home.write_file("DATA/LIST.IDX", "x");
    home.write_file("DATA/OTHER.DAT", "x");
    const std::string list = dos_host_path("C:\\DATA\\LIST.IDX");
    struct Case {
        const char* name;
        std::function<int()> change;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a neighbour created",
         [] {
             const int h = dos_create("C:\\DATA\\NEW.TMP");
             return h >= 0 ? dos_close(h) : -1;
         },
         false},
        {"a neighbour renamed over another",
         [] { return dos_replace("C:\\DATA\\NEW.TMP", "C:\\DATA\\OTHER.DAT"); }, false},
        {"a neighbour deleted", [] { return dos_delete("C:\\DATA\\OTHER.DAT"); }, false},
        {"another file renamed over it, spelt otherwise",
         [] {
             const int h = dos_create("C:\\DATA\\REPL.TMP");
             if (h < 0) return -1;
             dos_close(h);
             return dos_replace("C:\\DATA\\REPL.TMP", "C:\\data\\list.idx");
         },
         true},
        {"its folder renamed", [] { return dos_rename("C:\\DATA", "C:\\MOVED"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned long before = dos_changes_at(list);
        ASSERT_EQ(c.change(), 0);
        EXPECT_EQ(dos_changes_at(list) > before, c.moves);
        EXPECT_LE(dos_changes_at(list), dos_change_count());
    }
}

// A name missing as written is looked for once in its folder's names, and answers the
// existence tests and the opens alike.
TEST(DosNames, NamesMissingAsWrittenAreFoundInTheFolderNames) {
    testing::TempHome home;
    ASSERT_EQ(dos_make_directory("C:\\DATA"), 0);
    home.write_file("DATA/Mixed.Dat", "abc");
    struct Case {
        const char* path;
        bool exists;
    };
    for (const Case& c : std::vector<Case>{{"C:\\DATA\\Mixed.Dat", true},
                                           {"C:\\DATA\\MIXED.DAT", true},
                                           {"C:\\data\\mixed.dat", true},
                                           {"C:\\DATA\\NONE.DAT", false},
                                           {"C:\\NOPE\\MIXED.DAT", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos_file_exists(c.path), c.exists);
        EXPECT_FALSE(dos_directory_exists(c.path));
        EXPECT_FALSE(dos_is_link(c.path));
        const int h = dos_open(c.path, DosAccess::read);
        EXPECT_EQ(h >= 0, c.exists);
        if (h >= 0) {
            char buf[4] = {};
            EXPECT_EQ(dos_read(h, buf, 3), 3);
            EXPECT_STREQ(buf, "abc");
            dos_close(h);
        } else {
            EXPECT_TRUE(dos_last_error() == DOS_FILE_NOT_FOUND || dos_last_error() == DOS_PATH_NOT_FOUND);
        }
        if (c.exists) {
            EXPECT_EQ(dos_host_path(c.path), home.file("DATA/Mixed.Dat"));
        }
    }
    EXPECT_TRUE(dos_directory_exists("C:\\data"));
    EXPECT_EQ(dos_rename("C:\\DATA\\NONE.DAT", "C:\\DATA\\X.DAT"), -1);
    EXPECT_EQ(dos_rename("C:\\DATA\\MIXED.DAT", "C:\\DATA\\mixed.dat"), -1);  // DOS never replaces
    EXPECT_EQ(dos_last_error(), DOS_ACCESS_DENIED);
}

}  // namespace
}  // namespace tw
