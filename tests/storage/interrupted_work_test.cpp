// The start's clean-up of work files in a data folder that holds many other files: the
// new pairs of an account rebuild that no note names are deleted, whatever else is there
// stays; the names come from the folder name cache, so the folder is read once.
#include "storage/interrupted_work.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "support/temp_home.h"

namespace tw {
namespace {

const std::string DATA = "C:\\DATA\\";

TEST(InterruptedWork, AccountWorkPairsGoAndEverythingElseStays) {
    testing::TempHome home;
    dos_make_directory("C:\\DATA");
    for (int i = 0; i < 300; ++i) home.write_file("DATA/S" + std::to_string(i) + ".DAT", "x");
    // Left by a stopped rebuild: its new pairs, one in lower case.
    for (const char* f : {"PFNA1.IDX", "PFNA1.DAT", "pfnb2.dat", "NEWPRICE.TMP"})
        home.write_file(std::string("DATA/") + f, "x");
    // Not work files: names that only look alike, a folder, an account's own pair.
    for (const char* f : {"PFN.IDX", "PFNTOOLONG.IDX", "PFNA1.TMP", "PFTA1.IDX", "PFTA1.DAT", "XPFNA1.DAT"})
        home.write_file(std::string("DATA/") + f, "x");
    std::filesystem::create_directory(home.file("DATA/PFNC3.DAT"));

    const long reads_before = dos_names::folder_reads();
    bool complete = false;
    const std::vector<std::string> lines = finish_interrupted_work(DATA, &complete);
    EXPECT_LE(dos_names::folder_reads() - reads_before, 1);
    EXPECT_TRUE(complete);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Work file NEWPRICE.TMP left by a stopped program: deleted",
                         "Work file PFNA1.IDX left by a stopped program: deleted",
                         "Work file PFNA1.DAT left by a stopped program: deleted",
                         "Work file PFNB2.DAT left by a stopped program: deleted",
                     }));
    for (const char* f : {"PFNA1.IDX", "PFNA1.DAT", "pfnb2.dat", "NEWPRICE.TMP"})
        EXPECT_FALSE(home.exists(std::string("DATA/") + f)) << f;
    for (const char* f : {"PFN.IDX", "PFNTOOLONG.IDX", "PFNA1.TMP", "PFTA1.IDX", "PFTA1.DAT", "XPFNA1.DAT",
                          "PFNC3.DAT", "S0.DAT", "S299.DAT"})
        EXPECT_TRUE(home.exists(std::string("DATA/") + f)) << f;
}

}  // namespace
}  // namespace tw
