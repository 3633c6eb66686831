// The installation as a user gets it: the manual pages format without a warning, and
// `cmake --install` into a prefix gives programs that find their message file, their
// partner program and their back-end modules there, run headless on a home of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
    const auto installed = run_program("/usr/bin/env",
                                       {"cmake", "--install", BUILD.string(), "--prefix", prefix.path.string()});
    ASSERT_EQ(installed.code, 0) << installed.out << installed.err;

    const fs::path bin = prefix.path / "bin";
    const fs::path programs = prefix.path / "libexec/trendwright";
    for (const char* p : {"trendwright", "prnview", "twdump", "msgc"}) EXPECT_TRUE(fs::exists(bin / p)) << p;
    for (const char* p : {"trendwright", "tele.exe", "prnview", "backend-terminal.so"})
        EXPECT_TRUE(fs::exists(programs / p)) << p;
#ifdef TW_HAVE_WINDOW_BACKEND
    EXPECT_TRUE(fs::exists(programs / "backend-window.so"));
#endif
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
    const std::vector<std::string> common = {"--home",   home.path.string(), "--backend",
                                             "headless", "--today",          "12/19/2026"};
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

// The back ends with host libraries open from the program folder of the installation,
// through bin/trendwright's link too, and from nowhere else: not from the current folder,
// not from the library search path. Each answer below comes from the module itself (the
// terminal's "needs a terminal", SDL's display check), or names the file it missed.
TEST(Install, BackEndModulesOpenFromTheProgramFolderOnly) {
    TempDir prefix("twinstall");
    ASSERT_EQ(
        run_program("/usr/bin/env", {"cmake", "--install", BUILD.string(), "--prefix", prefix.path.string()}).code,
        0);
    const fs::path programs = prefix.path / "libexec/trendwright";
    TempDir elsewhere("twinstall-elsewhere");
    TempDir home("twinstall-home");
    struct Case {
        const char* what;
        fs::path program;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* says;
    };
    std::vector<Case> cases = {
        {"terminal, through bin",
         prefix.path / "bin/trendwright",
         {"--backend", "terminal"},
         {},
         "needs a terminal on standard input"},
        {"terminal, tele.exe",
         programs / "tele.exe",
         {},
         {{"TW_BACKEND", "terminal"}},
         "needs a terminal on standard input"},
#ifdef TW_HAVE_WINDOW_BACKEND
        {"window",
         programs / "trendwright",
         {"--backend", "window"},
         {{"DISPLAY", ":8731"}, {"WAYLAND_DISPLAY", ""}},
         "no desktop display answers at DISPLAY=:8731"},
#endif
    };
    for (Case& c : cases) {
        c.args.insert(c.args.end(), {"--home", home.path.string()});
        const auto r = run_program(c.program, c.args, c.env);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    }

    // Without the module beside the program a copy in the current folder or on
    // LD_LIBRARY_PATH is not taken, and the start ends before it makes the home; a file
    // there that is no module is refused by name.
    fs::copy_file(programs / "backend-terminal.so", elsewhere.path / "backend-terminal.so");
    fs::remove(programs / "backend-terminal.so");
    const std::map<std::string, std::string> search = {{"LD_LIBRARY_PATH", elsewhere.path.string()}};
    const fs::path new_home = elsewhere.path / "new-home";
    const auto missing = run_program("/usr/bin/env",
                                     {"-C", elsewhere.path.string(), (programs / "trendwright").string(),
                                      "--backend", "terminal", "--home", new_home.string()},
                                     search);
    EXPECT_EQ(missing.code, 2) << missing.err;
    EXPECT_FALSE(fs::exists(new_home));
    EXPECT_NE(missing.err.find("not installed beside the program (" + (programs / "backend-terminal.so").string() +
                               " is missing)"),
              std::string::npos)
        << missing.err;
    tw::testing::write_host_file(programs / "backend-terminal.so", "not a shared object\n");
    const auto broken = run_program(programs / "trendwright",
                                    {"--backend", "terminal", "--home", home.path.string()});
    EXPECT_EQ(broken.code, 2) << broken.err;
    EXPECT_NE(broken.err.find("the terminal back end cannot be loaded"), std::string::npos) << broken.err;
    // Headless needs no module.
    EXPECT_EQ(run_program(programs / "trendwright",
                          {"--backend", "headless", "--keys", "<Esc><Esc>", "--home", home.path.string()})
                  .code,
              0);
}

}  // namespace
