// Whole-program runs of build/trendwright on the headless back end in temporary homes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/host_run.h"
#include "support/message_file.h"
#include "support/required_tool.h"
#include "support/rgb_png.h"
#include "support/screen_lines.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::screen_lines;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

// The ASCII text at a column of a dump line (other characters as '?').
std::string at(const std::vector<std::u32string>& lines, int row, int column, int count) {
    std::string s;
    // A row below the end of the dump reads as empty text: comparisons with a title then fail
    // cleanly, and checks for a blank row pass.
    if (row >= static_cast<int>(lines.size())) return s;
    // Stops at the end of the row, so the result can be shorter than `count` where the dump has
    // dropped trailing blanks.
    for (int i = column; i < column + count && i < static_cast<int>(lines[row].size()); ++i) {
        s += lines[row][i] < 128 ? static_cast<char>(lines[row][i]) : '?';
    }
    return s;
}

// An installation of its own: a copy of the program beside a message file of the test's
// and, when given, a stand-in for the communications program.
struct Installation {
    TempDir dir;
    fs::path program;
    explicit Installation(const std::string& tele_script = "") {
        program = dir.path / "trendwright";
        fs::copy_file(BUILD / "trendwright", program);
        write_host_file(dir.path / "KLV.MSG",
                        tw::testing::one_line_message_file({{86, "Help: the expert analysis report."},
                                                            {101, "The communications program is not installed."},
                                                            {105, "The communication settings are incomplete."}}));
        if (!tele_script.empty()) {
            write_host_file(dir.path / "tele.exe", tele_script);
            fs::permissions(dir.path / "tele.exe", fs::perms::owner_all);
        }
    }
};

// A home with its parameters file, so the program starts on the main menu (a missing
// file opens the System Parameters screen first): the demo set-up writes the defaults.
void prepare_home(const fs::path& program, const fs::path& home) {
    // A single <Esc> is enough, since the demo set-up has written the parameters and the program
    // opens on the main menu bar.
    const RunResult r = run_program(program, {"--demo", "--home", home.string(), "--backend", "headless",
                                              "--today", "12/19/2026", "--keys", "<Esc>"});
    // A failed ASSERT only returns from this helper. The calling test is marked as failed but
    // carries on with an unprepared home.
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(home / "SYSPARMS.IDX"));
}

// A home with the built-in default parameters (empty communication settings), made by
// leaving the System Parameters screen that a new home opens. Every later start first
// shows message 109, since the default holidays are of an earlier year: a key closes it.
void prepare_plain_home(const fs::path& program, const fs::path& home) {
    // The first <Esc> leaves the System Parameters screen, the second the menu bar.
    const RunResult r = run_program(program, {"--home", home.string(), "--backend", "headless", "--today",
                                              "12/19/2026", "--keys", "<Esc><Esc>"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(home / "SYSPARMS.IDX"));
}

std::vector<std::string> headless(const fs::path& home, const std::string& keys, const fs::path& dump) {
    return {"--home",     home.string(), "--backend", "headless",      "--today",
            "12/19/2026", "--keys",      keys,        "--screen-dump", dump.string()};
}

TEST(Program, ReportsKeyOpensThePullDownUnderTheBar) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright", headless(home.path, "R", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read_host_file(dump));
    ASSERT_GE(lines.size(), 18u);
    EXPECT_EQ(at(lines, 3, 33, 13), " The Kelvane ");
    const std::pair<int, const char*> titles[] = {{1, " File"},       {18, " Reports on"}, {34, " Profit"},
                                                  {47, " Telephone"}, {61, " Market"},     {72, " Stock"}};
    for (const auto& [column, title] : titles) {
        EXPECT_EQ(at(lines, 4, column, std::strlen(title)), title) << column;
    }
    EXPECT_EQ(at(lines, 5, 18, 8), " Printer");
    EXPECT_EQ(lines[7][17], U'\u2552');  // the pull-down's corner
    EXPECT_EQ(at(lines, 8, 19, 15), "Expert Analysis");
    EXPECT_EQ(at(lines, 15, 19, 15), "Check Stop Loss");
}

TEST(Program, EscOnTheBarLeavesWithAClearedScreen) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright", headless(home.path, "<Esc>", dump));
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string text = read_host_file(dump);
    // Separates a cleared screen, which is dumped as blanks and line ends, from a dump that was
    // never written.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
}

TEST(Program, EscInAPullDownReturnsToTheBar) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright", headless(home.path, "R<Esc>", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read_host_file(dump));
    EXPECT_EQ(at(lines, 4, 18, 11), " Reports on");
    ASSERT_GE(lines.size(), 9u);
    // Row 8 held "Expert Analysis" while the pull-down was open, so a blank row here shows that it
    // was removed.
    EXPECT_EQ(at(lines, 8, 0, 80).find_first_not_of(' '), std::string::npos);  // trailing blanks dropped
}

TEST(Program, HelpTextsAndTheHandOverMessages) {
    Installation install;
    struct Case {
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"R<F1>", "Help: the expert analysis report."},
        {" TD", "The communication settings are incomplete."},
        {" TO", "The communications program is not installed."},
    };
    for (const Case& k : cases) {
        TempDir home;
        prepare_plain_home(install.program, home.path);
        const fs::path dump = home.path / "screen.txt";
        const RunResult r = run_program(install.program, headless(home.path, k.keys, dump));
        EXPECT_EQ(r.code, 3) << k.keys << r.err;
        EXPECT_NE(read_host_file(dump).find(k.shown), std::string::npos) << k.keys << "\n" << read_host_file(dump);
        EXPECT_TRUE(fs::exists(home.path / "KLV.MSG"));  // copied from the installation
    }
    // After message 101 the program goes on in the pull-down; Esc Esc leaves it.
    TempDir home;
    prepare_plain_home(install.program, home.path);
    const RunResult r = run_program(install.program, headless(home.path, " TO<Enter><Esc><Esc>", home.path / "s"));
    EXPECT_EQ(r.code, 0) << r.err;
}

// The password may reach tele.exe only through the environment, because a command line can be seen
// in the process list. The test plants a recognizable password, hands over, and checks both what
// was passed as an argument and what was passed as a variable.
TEST(Program, HandOverKeepsTheCredentialsOutOfTheArguments) {
    // The stand-in writes down its own command line and the credentials it was given.
    Installation install(
        "#!/bin/sh\n"
        "cat /proc/$$/cmdline > \"$TW_HOME/ARGS\"\n"
        "printf %s \"$TW_CREDENTIALS\" > \"$TW_HOME/CREDS\"\n");
    TempDir home;
    prepare_home(install.program, home.path);
    // The Hale password of the parameters block (bytes 48 to 53).
    std::string params = read_host_file(home.path / "SYSPARMS.IDX");
    // Confirms the size of the block before bytes at a fixed offset are overwritten.
    ASSERT_EQ(params.size(), 512u);
    // Six characters replace six bytes, so all later fields keep their offsets and the file keeps
    // its 512 bytes.
    params.replace(48, 6, "S3CRET");
    write_host_file(home.path / "SYSPARMS.IDX", params);
    const RunResult r = run_program(install.program, headless(home.path, "TD", home.path / "s"));
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string args = read_host_file(home.path / "ARGS");
    // The argument carries the name of the variable as literal text, dollar sign and quotes
    // included; the value itself is not filled in.
    EXPECT_NE(args.find("DS 0 3 A CSV INBOX 0 1200 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\""), std::string::npos)
        << args;
    EXPECT_EQ(args.find("S3CRET"), std::string::npos) << args;
    // The source and the password are each followed by a blank, so the text ends in one.
    EXPECT_EQ(read_host_file(home.path / "CREDS"), "CSV S3CRET ");
}

TEST(Program, ADamagedSecurityListIsReportedAndRepairedByCheckLists) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path index = home.path / "ORV/DATA/SECLIST.IDX";
    std::string idx = read_host_file(index);
    ASSERT_GT(idx.size(), 30u);
    // With a zero root the index still counts its records but no longer leads to any of them,
    // which is the state the repair message below describes.
    idx[28] = idx[29] = '\0';  // the root word
    write_host_file(index, idx);
    // A report says so before it runs.
    const fs::path dump = home.path / "screen.txt";
    // R opens Reports and M picks the report. The script ends there, leaving the damage message on
    // the screen for the dump.
    EXPECT_EQ(run_program(BUILD / "trendwright", headless(home.path, "RM", dump)).code, 3);
    EXPECT_NE(read_host_file(dump).find("Security List Damaged"), std::string::npos) << read_host_file(dump);
    // The menu-free repair: the 50 securities come back, the damaged pair is kept.
    const RunResult repair = run_program(BUILD / "trendwright", {"--home", home.path.string(), "--check-lists"});
    EXPECT_EQ(repair.code, 0) << repair.err;
    EXPECT_NE(repair.out.find("SECLIST: damaged (root lost: records were stored, but there is no tree); rebuilt "
                              "from its data file with 50 records"),
              std::string::npos)
        << repair.out;
    EXPECT_TRUE(fs::exists(home.path / "ORV/DATA/SECLBAD.IDX"));
    // A second run shows that the rebuilt index was really stored and is not merely reported as
    // good.
    const RunResult again = run_program(BUILD / "trendwright", {"--home", home.path.string(), "--check-lists"});
    EXPECT_NE(again.out.find("SECLIST: sound, 50 records"), std::string::npos) << again.out;
}

TEST(Program, TheStartFinishesWhatAStoppedProgramLeftHalfDone) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path data = home.path / "ORV/DATA";
    // A rewrite's work file, a list rebuild's work pair, and an account removal that was
    // written down but not done.
    write_host_file(data / "REWRITE.TMP", std::string(512, 'x'));
    fs::copy_file(data / "SECLIST.IDX", data / "~SECLIST.IDX");
    fs::copy_file(data / "SECLIST.DAT", data / "~SECLIST.DAT");
    write_host_file(data / "ACCOUNT.JOB", "code IRA\nend\n");
    ASSERT_TRUE(fs::exists(data / "PFTIRA.IDX"));
    const fs::path dump = home.path / "screen.txt";
    EXPECT_EQ(run_program(BUILD / "trendwright", headless(home.path, "<Esc>", dump)).code, 0);
    for (const char* name :
         {"REWRITE.TMP", "~SECLIST.IDX", "~SECLIST.DAT", "ACCOUNT.JOB", "PFTIRA.IDX", "PFTIRA.DAT"})
        EXPECT_FALSE(fs::exists(data / name)) << name;
    const std::string log = read_host_file(home.path / "COMM.ER");
    EXPECT_NE(log.find("An account removal cut short: finished"), std::string::npos) << log;
    EXPECT_NE(log.find("Work file REWRITE.TMP left by a stopped program: deleted"), std::string::npos) << log;
    // The check then finds the lists and the other account's transactions sound.
    const RunResult check = run_program(BUILD / "trendwright", {"--home", home.path.string(), "--check-lists"});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("SECLIST: sound, 50 records"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(": sound, "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("ACCLIST: sound, 1 records"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("PFTIRA"), std::string::npos) << check.out;
}

// Follows the whole loop: trendwright gives way to tele.exe, which records what it received and
// starts trendwright again with TELE arguments. Home, keys, date and back end have to survive both
// changes through the environment, since neither command line repeats them.
TEST(Program, HandOverReplacesTheProgramWithTeleExe) {
    Installation install(
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$0\" \"$1\" \"$#\"; printf 'home=%s\\nkeys=%s\\ntoday=%s\\nbackend=%s\\n' "
        "\"$TW_HOME\" \"$TW_KEYS\" \"$TW_TODAY\" \"$TW_BACKEND\"; } > \"$TW_HOME/handover.txt\"\n"
        "exec \"$(dirname \"$0\")/trendwright\" TELE 5 3 1\n");
    TempDir home;
    prepare_plain_home(install.program, home.path);
    const fs::path dump = home.path / "screen.txt";
    // The space closes message 109 and T, O start the hand-over. <Down> is still unread then and
    // must be passed on, so it turns up in TW_KEYS and not in the first program.
    const RunResult r = run_program(install.program, headless(home.path, " TO<Down>", dump));
    // tele.exe started the program again with "TELE 5 3 1"; it got the unread <Down>.
    EXPECT_EQ(r.code, 3) << r.err;
    const std::string record = read_host_file(home.path / "handover.txt");
    std::istringstream lines(record);
    std::string argv0, argv1, count;
    std::getline(lines, argv0);
    std::getline(lines, argv1);
    std::getline(lines, count);
    EXPECT_EQ(fs::path(argv0).filename(), "tele.exe");
    // The two blanks after A enclose an empty setting: this plain home names no source, where the
    // demo home of the credentials test has "CSV INBOX".
    EXPECT_EQ(argv1, "DS 6 3 A  0 1200 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\"");
    // The whole text arrives as one argument, blanks included, so tele.exe has to take it apart
    // itself.
    EXPECT_EQ(count, "1");
    EXPECT_NE(record.find("home=" + home.path.string() + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("keys=<Down>\n"), std::string::npos) << record;
    EXPECT_NE(record.find("today=12/19/2026\n"), std::string::npos) << record;
    EXPECT_NE(record.find("backend=headless\n"), std::string::npos) << record;
    // Back in the Telephone Update pull-down, on the item after Single Security.
    const auto screen = screen_lines(read_host_file(dump));
    EXPECT_EQ(at(screen, 14, 48, 14), "Other Services");
    EXPECT_EQ(at(screen, 4, 47, 10), " Telephone");
}

TEST(Program, DefaultHomeGetsTheMessageFile) {
    Installation install;
    TempDir data;
    // A new home starts in the System Parameters screen; Esc leaves it, Esc the bar.
    const RunResult r = run_program(install.program,
                                    {"--backend", "headless", "--keys", "<Esc><Esc>", "--today", "12/19/2026"},
                                    {{"XDG_DATA_HOME", data.path.string()}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(data.path / "trendwright" / "KLV.MSG"));
    EXPECT_TRUE(fs::exists(data.path / "trendwright" / "SYSPARMS.IDX"));
    EXPECT_TRUE(fs::is_directory(data.path / "trendwright" / "INBOX"));

    const RunResult demo = run_program(install.program, {"--demo", "--backend", "headless", "--keys", "<Esc>"},
                                       {{"XDG_DATA_HOME", data.path.string()}});
    EXPECT_EQ(demo.code, 0) << demo.err;
    EXPECT_TRUE(fs::exists(data.path / "trendwright-demo" / "KLV.MSG"));
    EXPECT_TRUE(fs::exists(data.path / "trendwright-demo" / "SYSPARMS.IDX"));
}

TEST(Program, OptionsComeFromTheEnvironmentToo) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright", {},
                                    {{"TW_HOME", home.path.string()},
                                     {"TW_BACKEND", "headless"},
                                     {"TW_KEYS", "P"},
                                     {"TW_SCREEN_DUMP", dump.string()},
                                     {"TW_TODAY", "12/19/2026"}});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(read_host_file(dump).find("Enter Transaction"), std::string::npos);
}

TEST(Program, TerminalGraphicsFormComesFromTheEnvironmentAndIsChecked) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    for (auto [form, accepted] : {std::pair{"sixel", true}, {"auto", true}, {"ascii-art", false}}) {
        SCOPED_TRACE(form);
        const RunResult r = run_program(BUILD / "trendwright",
                                        {"--home", home.path.string(), "--backend", "headless", "--keys", "P"},
                                        {{"TW_GRAPHICS", form}});
        EXPECT_EQ(r.code == 3, accepted) << r.code << " " << r.err;
        if (!accepted) {
            EXPECT_NE(r.err.find("graphics"), std::string::npos) << r.err;
        }
    }
}

TEST(Program, CommandLineHelpAndRefusals) {
    const RunResult help = run_program(BUILD / "trendwright", {"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option :
         {"--home", "--backend", "--keys", "--keys-file", "--screen-dump", "--adapter", "--today", "--time",
          "--no-bell", "--demo", "--printer", "--print-pdf", "--graphics", "--prices", "--jobs", "--version",
          "TW_HOME", "TW_PRICES", "TW_JOBS"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // Every option --help lists has its row in the README.
    const std::string readme = read_host_file(fs::path(TW_SOURCE_DIR) / "README.md");
    for (size_t at = help.out.find("\n  --"); at != std::string::npos; at = help.out.find("\n  --", at + 1)) {
        const std::string option = help.out.substr(at + 3, help.out.find_first_of(" \n", at + 3) - at - 3);
        EXPECT_NE(readme.find("`" + option), std::string::npos) << option;
    }
    // A command line that cannot be used: code 2 and a usage line, and nothing made in
    // the home (here a folder that does not exist yet).
    TempDir dir;
    const fs::path home = dir.path / "new-home";
    const std::pair<std::vector<std::string>, const char*> refusals[] = {
        {{"--today", "13/01/2026"}, "--today wants"},
        {{"--today", "2026-12-19"}, "--today wants"},
        {{"--time", "25:00:00"}, "--time wants"},
        {{"--backend", "paper"}, "Usage: "},
        {{"--adapter", "tandy"}, "Usage: "},
        {{"--bogus", "x"}, "Usage: "},
        {{"--graphics", "ascii-art"}, "Usage: "},
        {{"--prices", "sixteenths"}, "Usage: "},
        {{"--screen-dump", (dir.path / "no-folder/screen.txt").string()}, "cannot write the screen dump"},
        {{"--screen-dump", (home / "no-folder/screen.txt").string()}, "cannot write the screen dump"},
    };
    for (const auto& [given, said] : refusals) {
        std::vector<std::string> bad = given;
        bad.insert(bad.end(), {"--home", home.string(), "--keys", "<Esc>"});
        if (bad[0] != "--backend") bad.insert(bad.end(), {"--backend", "headless"});
        const RunResult r = run_program(BUILD / "trendwright", bad);
        EXPECT_EQ(r.code, 2) << bad[0] << " " << bad[1];
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(home)) << bad[0];
    }
    // A new home is made, and said; a dump may go into it.
    const RunResult made = run_program(BUILD / "trendwright",
                                       {"--home", home.string(), "--backend", "headless", "--keys", "<Esc><Esc>",
                                        "--screen-dump", (home / "s.txt").string()});
    EXPECT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.err.find("created the home folder '" + home.string() + "'"), std::string::npos) << made.err;
    EXPECT_TRUE(fs::exists(home / "s.txt"));
    // A dump into a folder its user cannot write is refused at the start.
    std::string why;
    if (tw::testing::unprivileged_program(BUILD / "trendwright", &why).empty()) GTEST_SKIP() << why;
    fs::permissions(dir.path, fs::perms(0755));
    fs::create_directory(dir.path / "locked");
    fs::permissions(dir.path / "locked", fs::perms(0555));
    fs::permissions(home, fs::perms(0777));
    const RunResult locked = tw::testing::run_program_unprivileged(
        BUILD / "trendwright", {"--home", home.string(), "--backend", "headless", "--keys", "<Esc>",
                                "--screen-dump", (dir.path / "locked/screen.txt").string()});
    EXPECT_EQ(locked.code, 2);
    EXPECT_NE(locked.err.find("cannot write the screen dump"), std::string::npos) << locked.err;
}

TEST(Program, KeysFromAFile) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    write_host_file(home.path / "keys.txt", "T");
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright",
                                    {"--home", home.path.string(), "--backend", "headless", "--keys-file",
                                     (home.path / "keys.txt").string(), "--screen-dump", dump.string()});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(read_host_file(dump).find("Single Security"), std::string::npos);
}

}  // namespace

TEST(Program, AnOperationLeavesNothingBehindTheMenus) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    // System Parameters fills rows 1 to 23; Esc leaves it and the pull-down opens again.
    const RunResult r = run_program(BUILD / "trendwright", headless(home.path, "F<Enter><Esc>", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read_host_file(dump));
    ASSERT_GE(lines.size(), 9u);
    // <Enter> took the first item of the File pull-down, and that item is shown again after the
    // screen is left.
    EXPECT_EQ(at(lines, 8, 2, 17), "System Parameters");
    // These rows lie below the open pull-down but were covered by the parameters screen, so
    // leftover text would show here. Rows missing from the dump count as blank.
    for (size_t row = 19; row < lines.size(); ++row)
        EXPECT_EQ(at(lines, static_cast<int>(row), 0, 80).find_first_not_of(' '), std::string::npos) << row;
}

TEST(Program, UnattendedReportsLeaveNothingBesideTheMenus) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    std::vector<std::string> args = headless(home.path, "", dump);
    for (const char* a : {"TELE", "2", "3", "0"}) args.push_back(a);
    const RunResult r = run_program(BUILD / "trendwright", args);
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read_host_file(dump));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(at(lines, 10, 48, 12), "Complete Run");
    // The printing box stood left of the pull-down and below it; the prompt row says
    // where the job went.
    for (int row = 7; row < static_cast<int>(lines.size()) && row < 24; ++row)
        EXPECT_EQ(at(lines, row, 0, 46).find_first_not_of(' '), std::string::npos) << row;
    ASSERT_GE(lines.size(), 25u);
    EXPECT_NE(at(lines, 24, 0, 80).find("Expert Analysis and Action List printed to PRINT/"), std::string::npos)
        << at(lines, 24, 0, 80);
}

TEST(Program, StockPlotsReturnsToTheMenuIntact) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path before = home.path / "before.txt", after = home.path / "after.txt";
    ASSERT_EQ(run_program(BUILD / "trendwright", headless(home.path, "", before)).code, 3);
    // Open the plots from the bar, plot a security, move the cursor, change the lower
    // panel and leave.
    const RunResult r = run_program(BUILD / "trendwright",
                                    headless(home.path, "SALDN<Enter><Left>5<Up><Down><Down><Esc>", after));
    EXPECT_EQ(r.code, 3) << r.err;
    const std::string menu = read_host_file(before);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(read_host_file(after), menu);
    // Stopped inside the plot, the screen is in graphics and shows no menu.
    ASSERT_EQ(run_program(BUILD / "trendwright", headless(home.path, "SALDN<Enter>", after)).code, 3);
    EXPECT_NE(read_host_file(after), menu);
}

TEST(Program, StockChartsPrintsTheChartAndItsPdf) {
    // The menu item on the demo home: the chart is one print job, rendered to a PDF
    // beside it by --print-pdf.
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    std::vector<std::string> args = headless(home.path, "RSALDN<Enter><Esc>", dump);
    args.push_back("--print-pdf");
    const RunResult r = run_program(BUILD / "trendwright", args);
    EXPECT_EQ(r.code, 3) << r.err;  // the script ends on the main menu
    std::vector<fs::path> jobs, pdfs;
    for (const auto& e : fs::directory_iterator(home.path / "PRINT"))
        (e.path().extension() == ".prn" ? jobs : pdfs).push_back(e.path());
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].extension(), ".pdf");
    const std::string job = read_host_file(jobs[0]);
    EXPECT_EQ(job.rfind("\x0f\x1b"
                        "1",
                        0),
              0u);  // the demo's printer is a dot-matrix one
    EXPECT_NE(job.find("  ALDN  "), std::string::npos);
    const fs::path text = home.path / "chart.txt";
    const std::string command = "pdftotext -layout '" + pdfs[0].string() + "' '" + text.string() + "' 2>/dev/null";
    TW_REQUIRE_TOOL(tw::testing::have_program("pdftotext"), "pdftotext is not installed");
    ASSERT_EQ(std::system(command.c_str()), 0) << "pdftotext could not read " << pdfs[0];
    const std::string shown = read_host_file(text);
    EXPECT_NE(shown.find("S T O C K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Relative Strength Index"), std::string::npos) << shown;
}

namespace {

TEST(Program, EveryFileMaintenanceItemOpensItsScreen) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    struct Case {
        int downs;
        const char* title;
    };
    const Case cases[] = {{1, " Master Security List "},       {2, " Account List "},
                          {3, " Price Data Maintenance "},     {4, " Fix Data for Stock Split "},
                          {5, " Reduce Data File Size "},      {6, " Ticker Symbol Change "},
                          {9, " Change Security Status Code "}};
    for (const Case& c : cases) {
        std::string keys = "F";
        for (int i = 0; i < c.downs; ++i) keys += "<Down>";
        const RunResult r = run_program(BUILD / "trendwright", headless(home.path, keys + "<Enter>", dump));
        EXPECT_EQ(r.code, 3) << c.title << r.err;
        const std::string screen = read_host_file(dump);
        EXPECT_NE(screen.find(c.title), std::string::npos) << screen;
        if (c.downs == 1) {
            EXPECT_NE(screen.find("symbol    name"), std::string::npos) << screen;
        }
    }
}

TEST(Program, ExpertTrackRecordShowsItsTableAndChartAndPrintsThem) {
    // The last item of Reports on Printer, on the demo home.
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const std::string item =
        "R<Down><Down><Down><Down><Down><Down><Down><Down><Enter><Enter><Enter>";  // the default range
    const fs::path dump = home.path / "screen.txt";
    ASSERT_EQ(run_program(BUILD / "trendwright", headless(home.path, item + "S", dump)).code, 3);
    const std::string table = read_host_file(dump);
    EXPECT_NE(table.find(" Expert Track Record "), std::string::npos) << table;
    EXPECT_NE(table.find("Upside   80-100"), std::string::npos) << table;
    EXPECT_NE(table.find("Downside all"), std::string::npos) << table;

    // PgDn: the bar chart in graphics mode, rises in light green and falls in light red.
    const fs::path picture = home.path / "chart.png";
    ASSERT_EQ(run_program(BUILD / "trendwright", headless(home.path, item + "S<PgDn>", picture)).code, 3);
    const tw::testing::RgbPicture chart = tw::testing::read_rgb_png(picture.string());
    ASSERT_GT(chart.width, 0);
    long rises = 0, falls = 0;
    for (size_t i = 0; i + 2 < chart.rgb.size(); i += 3) {
        rises += chart.rgb[i] == 85 && chart.rgb[i + 1] == 255 && chart.rgb[i + 2] == 85;
        falls += chart.rgb[i] == 255 && chart.rgb[i + 1] == 85 && chart.rgb[i + 2] == 85;
    }
    EXPECT_GT(rises, 100);
    EXPECT_GT(falls, 100);

    // P from the chart prints one job: the table and eight strips of the chart.
    ASSERT_EQ(run_program(BUILD / "trendwright", headless(home.path, item + "S<PgDn>P", dump)).code, 3);
    std::vector<fs::path> jobs;
    for (const auto& e : fs::directory_iterator(home.path / "PRINT"))
        if (e.path().extension() == ".prn") jobs.push_back(e.path());
    ASSERT_EQ(jobs.size(), 1u);
    const std::string job = read_host_file(jobs[0]);
    EXPECT_NE(job.find("Expert Track Record"), std::string::npos);
    EXPECT_NE(job.find("Downside 80-100"), std::string::npos);
    size_t strips = 0;
    for (size_t at = job.find("\x1bK\xe0\x01"); at != std::string::npos; at = job.find("\x1bK\xe0\x01", at + 1))
        ++strips;
    EXPECT_EQ(strips, 8u);
}

}  // namespace

namespace {

// The demo home is made in decimal notation; --prices and TW_PRICES override the home's
// setting for one run, and the hand-over passes the notation on.
TEST(Program, PriceNotationOfTheDemoHomeAndTheCommandLine) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    EXPECT_EQ(read_host_file(home.path / "SETTINGS.TXT"), "prices = decimal\n");
    const fs::path dump = home.path / "screen.txt";
    // The Stop Loss Display of the demo account: the first position's prices.
    const auto first_row = [&](std::map<std::string, std::string> env, std::vector<std::string> extra) {
        std::vector<std::string> args = headless(home.path, "PSIRA<Enter>", dump);
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = run_program(BUILD / "trendwright", args, env);
        EXPECT_EQ(r.code, 3) << r.err;
        return at(screen_lines(read_host_file(dump)), 5, 33, 43);
    };
    const std::string decimal = first_row({}, {});
    const std::string fractions = first_row({}, {"--prices", "fractions"});
    EXPECT_EQ(first_row({{"TW_PRICES", "fractions"}}, {}), fractions);
    EXPECT_NE(decimal, fractions);
    // Decimal texts end on the column before the next one's start; fractions start there.
    EXPECT_EQ(decimal.find('/'), std::string::npos) << decimal;
    EXPECT_NE(decimal.substr(0, 10).find('.'), std::string::npos) << decimal;
    EXPECT_NE(decimal[9], ' ') << decimal;
    EXPECT_NE(fractions[0], ' ') << fractions;
    // The home's setting is unchanged by the overrides.
    EXPECT_EQ(read_host_file(home.path / "SETTINGS.TXT"), "prices = decimal\n");

    Installation install(
        "#!/bin/sh\n"
        "printf 'prices=%s\\n' \"$TW_PRICES\" > \"$TW_HOME/handover.txt\"\n"
        "printf 'jobs=%s\\n' \"$TW_JOBS\" >> \"$TW_HOME/handover.txt\"\n"
        "exec \"$(dirname \"$0\")/trendwright\" TELE 5 3 1\n");
    EXPECT_EQ(run_program(install.program, headless(home.path, " TO<Down>", dump),
                          {{"TW_PRICES", "fractions"}, {"TW_JOBS", "3"}})
                  .code,
              3);
    // The jobs setting travels with the others.
    EXPECT_EQ(read_host_file(home.path / "handover.txt"), "prices=fractions\njobs=3\n");
}

}  // namespace
