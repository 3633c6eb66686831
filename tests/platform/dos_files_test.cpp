// What the DOS file services refuse to open, create or move, whatever a folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/dos.h"
#include "support/host_run.h"
#include "support/temp_home.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

TEST(DosFiles, OnlyPlainFilesOpenAndNoWriteFollowsALink) {
    testing::TempHome home;
    // The links lead out of the home folder, so a write that followed one would show up here.
    testing::TempDir outside{"twoutside"};
    home.write_file("PLAIN.DAT", "plain");
    testing::write_host_file(outside.path / "target", "kept");
    fs::create_symlink(outside.path / "target", home.file("LINK.DAT"));
    fs::create_symlink(outside.path / "missing", home.file("DANGLE.DAT"));
    // Nobody has the other end of this FIFO open. An ordinary open for reading would wait for a
    // writer, and the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(home.file("FIFO.DAT").c_str(), 0600), 0);
    fs::create_directory(home.file("FOLDER"));
    struct Case {
        const char* what;
        std::function<int()> call;
        bool opens;
    };
    // A link may be read through but not written through, so LINK.DAT opens in one row and is
    // refused in the next. Each refusal must report access denied, whatever the reason behind it.
    const Case cases[] = {
        {"read a plain file", [] { return dos_open("PLAIN.DAT", DosAccess::read); }, true},
        {"read through a link", [] { return dos_open("LINK.DAT", DosAccess::read); }, true},
        {"write through a link", [] { return dos_open("LINK.DAT", DosAccess::read_write); }, false},
        {"create through a link", [] { return dos_create("LINK.DAT"); }, false},
        {"create through a dangling link", [] { return dos_create("DANGLE.DAT"); }, false},
        {"truncate through a link", [] { return dos_create_truncate("LINK.DAT"); }, false},
        {"read a FIFO (never blocks)", [] { return dos_open("FIFO.DAT", DosAccess::read); }, false},
        {"write a FIFO", [] { return dos_open("FIFO.DAT", DosAccess::write); }, false},
        {"create over a FIFO", [] { return dos_create("FIFO.DAT"); }, false},
        {"truncate a FIFO", [] { return dos_create_truncate("FIFO.DAT"); }, false},
        {"read a folder", [] { return dos_open("FOLDER", DosAccess::read); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int h = c.call();
        EXPECT_EQ(h >= 0, c.opens);
        if (h >= 0) dos_close(h);
        else EXPECT_EQ(dos_last_error(), DOS_ACCESS_DENIED);
    }
    // Refused calls must not leave a handle in use either.
    EXPECT_EQ(dos_open_handle_count(), 0);
    EXPECT_EQ(testing::read_host_file(outside.path / "target"), "kept");
    // Creating through the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(outside.path / "missing"));
    // The link counts as one even though its target does not exist.
    EXPECT_TRUE(dos_is_link("DANGLE.DAT"));
    EXPECT_FALSE(dos_is_link("PLAIN.DAT"));
}

TEST(DosFiles, NothingMovesIntoALinkedFolderOrOverALink) {
    testing::TempHome home;
    testing::TempDir outside{"twoutside"};
    home.write_file("A.DAT", "a");
    // AWAY looks like a folder of the home but its contents lie outside, so moving a file in would
    // carry it out of the home.
    fs::create_directory_symlink(outside.path, home.file("AWAY"));
    fs::create_symlink(outside.path / "missing", home.file("DANGLE.DAT"));
    EXPECT_EQ(dos_rename("A.DAT", "AWAY\\A.DAT"), -1);
    // A check that follows links would find nothing at DANGLE.DAT and take the name for free; the
    // rename must still be refused.
    EXPECT_EQ(dos_rename("A.DAT", "DANGLE.DAT"), -1);
    EXPECT_TRUE(fs::is_empty(outside.path));
    EXPECT_EQ(home.read_file("A.DAT"), "a");
    // The closing backslash names the folder itself, and the answer must still be about the link,
    // not about the folder it leads to.
    EXPECT_TRUE(dos_is_link("AWAY\\"));
    // Inside a folder the user linked elsewhere on purpose, a rename stays in it.
    testing::write_host_file(outside.path / "OLD.DAT", "o");
    // Both names go through the same linked folder, so the file does not cross the link; the
    // refusal above is for a file coming from elsewhere.
    EXPECT_EQ(dos_rename("AWAY\\OLD.DAT", "AWAY\\NEW.DAT"), 0);
    EXPECT_EQ(testing::read_host_file(outside.path / "NEW.DAT"), "o");
}

}  // namespace
}  // namespace tw
