// The memory file system under the DOS services behaves as the host does: one session of
// DOS calls (folders, creation, reads and writes in both modes, case-insensitive names,
// renames and replacements, a file deleted while open, searches, free space) gives the
// same transcript on a host folder and in memory.
#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "support/temp_home.h"

namespace tw {
namespace {

std::string session() {
    std::string t;
    auto say = [&t](const std::string& what, long value) { t += what + "=" + std::to_string(value) + "\n"; };
    auto find_all = [&](const std::string& pattern) {
        DosFindEntry e;
        std::string names;
        for (int r = dos_find_first(pattern, e); r == 0; r = dos_find_next(e))
            names += e.name + (e.is_directory ? "/" : ":" + std::to_string(e.size)) +
                     " ";  // a folder's size is the host's
        t += pattern + " -> " + names + "(" + std::to_string(dos_last_error()) + ")\n";
    };
    say("mkdir", dos_make_directory("C:\\Data"));
    say("mkdir again", dos_make_directory("C:\\DATA"));
    say("mkdir below nothing", dos_make_directory("C:\\NONE\\SUB"));
    int h = dos_create("C:\\data\\ibm.dat");
    say("write", dos_write(h, "0123456789", 10));
    say("seek", dos_seek(h, 20));
    say("write past end", dos_write(h, "X", 1));
    say("end", dos_seek_end(h));
    char buffer[64] = {};
    dos_seek(h, 8);
    say("read", dos_read(h, buffer, sizeof buffer));
    t += std::string(buffer, 13).replace(2, 10, std::string(10, '.')) + "\n";
    say("close", dos_close(h));
    h = dos_create_truncate("C:\\DATA\\LOG.TXT", true);
    say("text write", dos_write(h, "a\nb\n", 4));
    dos_close(h);
    h = dos_open("c:\\data\\log.txt", DosAccess::read);
    say("raw bytes", dos_read(h, buffer, sizeof buffer));
    dos_close(h);
    h = dos_open("C:\\DATA\\LOG.TXT", DosAccess::read, true);
    say("text bytes", dos_read(h, buffer, sizeof buffer));
    dos_close(h);
    say("open missing", dos_open("C:\\DATA\\NONE.DAT", DosAccess::read));
    say("error", dos_last_error());
    say("open folder", dos_open("C:\\DATA", DosAccess::read));
    say("error", dos_last_error());
    say("rename", dos_rename("C:\\DATA\\IBM.DAT", "C:\\DATA\\CON.DAT"));
    say("rename onto existing", dos_rename("C:\\DATA\\LOG.TXT", "C:\\DATA\\CON.DAT"));
    say("error", dos_last_error());
    say("exists", dos_file_exists("C:\\DATA\\con.dat"));
    say("gone", dos_file_exists("C:\\DATA\\IBM.DAT"));
    // A file replaced and deleted while open keeps its bytes for its handle.
    h = dos_open("C:\\DATA\\CON.DAT", DosAccess::read);
    say("replace", dos_replace("C:\\DATA\\LOG.TXT", "C:\\DATA\\CON.DAT"));
    say("still read", dos_read(h, buffer, 4));
    dos_close(h);
    h = dos_open("C:\\DATA\\CON.DAT", DosAccess::read);
    say("delete", dos_delete("C:\\DATA\\CON.DAT"));
    say("read after delete", dos_read(h, buffer, 64));
    dos_close(h);
    say("delete missing", dos_delete("C:\\DATA\\CON.DAT"));
    say("error", dos_last_error());
    for (const char* name : {"A.DAT", "B.DAT", "C.TXT"}) {
        h = dos_create(std::string("C:\\DATA\\") + name);
        dos_write(h, name, 5);
        dos_close(h);
    }
    dos_make_directory("C:\\DATA\\SUB");
    find_all("C:\\DATA\\*.DAT");
    find_all("C:\\DATA\\*.*");
    find_all("C:\\DATA\\b.dat");
    find_all("C:\\DATA\\NONE.DAT");
    find_all("C:\\NONE\\*.*");
    say("folder", dos_directory_exists("C:\\DATA\\SUB"));
    say("space", dos_free_space(3) > 0);
    say("space of", dos_free_space_of("C:\\DATA\\NOT\\YET.DAT") > 0);
    say("handles", dos_open_handle_count());
    return t;
}

TEST(HostFiles, TheMemoryFileSystemGivesTheHostsResults) {
    std::string on_host;
    {
        testing::TempHome home;
        on_host = session();
    }
    host_files::use_memory(true);
    ASSERT_EQ(host_files::mkdir("/mem", 0700), 0);
    dos_set_drive('C', "/mem");
    const long reads = dos_names::folder_reads();
    const std::string in_memory = session();
    const long memory_reads = dos_names::folder_reads() - reads;
    host_files::use_memory(false);
    EXPECT_EQ(in_memory, on_host);
    EXPECT_GT(memory_reads, 0);  // the name cache worked over memory too
    EXPECT_NE(on_host.find("C:\\DATA\\*.DAT -> A.DAT:5 B.DAT:5 (18)"), std::string::npos) << on_host;
}

}  // namespace
}  // namespace tw
