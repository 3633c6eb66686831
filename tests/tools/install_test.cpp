// The installation as a user gets it: the manual pages format without a warning, and
// `cmake --install` into a prefix gives programs that find their message file and their
// partner program there, run headless on a home of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::TempDir;

namespace {

const fs::path BUILD = TW_BUILD_DIR;
const fs::path SOURCE = TW_SOURCE_DIR;
const std::vector<std::string> PROGRAMS = {"trendwright", "tele.exe", "prnview", "twdump", "msgc"};

TEST(ManPages, OneForEveryProgramAndNoFormatterWarnings) {
    for (const std::string& program : PROGRAMS) {
        const fs::path page = SOURCE / "data/man" / (program + ".1");
        ASSERT_TRUE(fs::exists(page)) << page;
        const auto r = run_program("/usr/bin/env", {"groff", "-man", "-ww", "-z", page.string()});
        EXPECT_EQ(r.code, 0) << program << r.err;
        EXPECT_EQ(r.err, "") << program;
        // The page formats to text that names its program and has the usual sections.
        const auto text = run_program("/usr/bin/env", {"groff", "-man", "-Tutf8", "-P-cbou", page.string()});
        ASSERT_EQ(text.code, 0) << text.err;
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS"})
            EXPECT_NE(text.out.find(section), std::string::npos) << program << " " << section;
        EXPECT_NE(text.out.find(program), std::string::npos) << program;
    }
}

TEST(Install, IntoAPrefixAndRunFromThere) {
    TempDir prefix("twinstall");
    const auto installed =
        run_program("/usr/bin/env", {"cmake", "--install", BUILD.string(), "--prefix", prefix.path.string()});
    ASSERT_EQ(installed.code, 0) << installed.out << installed.err;

    const fs::path bin = prefix.path / "bin";
    const fs::path programs = prefix.path / "libexec/trendwright";
    for (const char* p : {"trendwright", "prnview", "twdump", "msgc"}) EXPECT_TRUE(fs::exists(bin / p)) << p;
    for (const char* p : {"trendwright", "tele.exe", "prnview"}) EXPECT_TRUE(fs::exists(programs / p)) << p;
    EXPECT_TRUE(fs::exists(prefix.path / "share/trendwright/KLV.MSG"));
    for (const std::string& program : PROGRAMS)
        EXPECT_TRUE(fs::exists(prefix.path / "share/man/man1" / (program + ".1"))) << program;
    // bin/trendwright leads into the folder that holds its partner tele.exe, and that
    // folder's prnview (for PDF print jobs) is the one in bin.
    EXPECT_EQ(fs::canonical(bin / "trendwright").parent_path(), fs::canonical(programs));
    EXPECT_EQ(fs::canonical(programs / "prnview"), fs::canonical(bin / "prnview"));

    for (const std::string& program : PROGRAMS) {
        const fs::path file = program == "tele.exe" ? programs / program : bin / program;
        const auto v = run_program(file, {"--version"});
        EXPECT_EQ(v.code, 0) << program;
        EXPECT_EQ(v.out.rfind(program + " ", 0), 0u) << v.out;
    }

    // The installed program on a fresh home: the message file comes from the prefix (F1
    // shows a help text of the shipped source).
    TempDir home("twinstall-home");
    const std::vector<std::string> common = {"--home", home.path.string(), "--backend", "headless",
                                             "--today", "12/19/2026"};
    auto first = common;
    first.insert(first.end(), {"--keys", "<Esc><Esc>"});
    ASSERT_EQ(run_program(bin / "trendwright", first).code, 0);
    EXPECT_TRUE(fs::exists(home.path / "KLV.MSG"));
    const fs::path dump = home.path / "screen.txt";
    auto help = common;
    help.insert(help.end(), {"--keys", "R<F1>", "--screen-dump", dump.string()});
    const auto shown = run_program(bin / "trendwright", help);
    EXPECT_EQ(shown.code, 3) << shown.err;
    const std::string screen = read_host_file(dump);
    const std::string source = read_host_file(SOURCE / "data/messages.txt");
    // The first text line inside the help box's double frame.
    const std::string side = "\u2551";
    const size_t left = screen.find(side + " ");
    ASSERT_NE(left, std::string::npos) << screen;
    const size_t start = left + side.size() + 1;
    std::string line = screen.substr(start, screen.find(side, start) - start);
    line.erase(line.find_last_not_of(' ') + 1);
    ASSERT_GT(line.size(), 10u) << screen;
    EXPECT_NE(source.find("|" + line + "\n"), std::string::npos) << line;
}

}  // namespace
