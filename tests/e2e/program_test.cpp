// Whole-program runs of build/trendwright on the headless back end in temporary homes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/message_file.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "twe2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments; the TW_* settings of the test's own environment
// are removed, `env` is added.
RunResult run(const fs::path& program, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env = {}) {
    TempDir io;
    const std::string out = (io.path / "out").string(), err = (io.path / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "TW_", 3) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read(out);
    r.err = read(err);
    return r;
}

// The dump's lines as code points, so columns can be counted.
std::vector<std::u32string> screen_lines(const std::string& utf8) {
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
        else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
        else if (c >= 0xC0) { cp = c & 0x1F; extra = 1; }
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += 1 + extra;
        if (cp == U'\n') lines.emplace_back();
        else lines.back() += cp;
    }
    return lines;
}
// The ASCII text at a column of a dump line (other characters as '?').
std::string at(const std::vector<std::u32string>& lines, int row, int column, int count) {
    std::string s;
    if (row >= static_cast<int>(lines.size())) return s;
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
        write(dir.path / "KLV.MSG",
              tw::testing::one_line_message_file({{86, "Help: the expert analysis report."},
                                                  {101, "The communications program is not installed."},
                                                  {105, "The communication settings are incomplete."}}));
        if (!tele_script.empty()) {
            write(dir.path / "tele.exe", tele_script);
            fs::permissions(dir.path / "tele.exe", fs::perms::owner_all);
        }
    }
};

// A home with its parameters file, so the program starts on the main menu (a missing
// file opens the System Parameters screen first): the demo set-up writes the defaults.
void prepare_home(const fs::path& program, const fs::path& home) {
    const RunResult r = run(program, {"--demo", "--home", home.string(), "--backend", "headless",
                                      "--today", "12/19/2026", "--keys", "<Esc>"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(home / "SYSPARMS.IDX"));
}

// A home with the built-in default parameters (empty communication settings), made by
// leaving the System Parameters screen that a new home opens. Every later start first
// shows message 109, since the default holidays are of an earlier year: a key closes it.
void prepare_plain_home(const fs::path& program, const fs::path& home) {
    const RunResult r = run(program, {"--home", home.string(), "--backend", "headless", "--today",
                                      "12/19/2026", "--keys", "<Esc><Esc>"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(home / "SYSPARMS.IDX"));
}

std::vector<std::string> headless(const fs::path& home, const std::string& keys,
                                  const fs::path& dump) {
    return {"--home", home.string(), "--backend", "headless", "--today", "12/19/2026",
            "--keys", keys, "--screen-dump", dump.string()};
}

TEST(Program, ReportsKeyOpensThePullDownUnderTheBar) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run(BUILD / "trendwright", headless(home.path, "R", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read(dump));
    ASSERT_GE(lines.size(), 18u);
    EXPECT_EQ(at(lines, 3, 33, 13), " The Kelvane ");
    const std::pair<int, const char*> titles[] = {{1, " File"},       {18, " Reports on"},
                                                  {34, " Profit"},    {47, " Telephone"},
                                                  {61, " Market"},    {72, " Stock"}};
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
    const RunResult r = run(BUILD / "trendwright", headless(home.path, "<Esc>", dump));
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string text = read(dump);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
}

TEST(Program, EscInAPullDownReturnsToTheBar) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run(BUILD / "trendwright", headless(home.path, "R<Esc>", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read(dump));
    EXPECT_EQ(at(lines, 4, 18, 11), " Reports on");
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(at(lines, 8, 0, 80).find_first_not_of(' '), std::string::npos);  // trailing blanks dropped
}

TEST(Program, HelpTextsAndTheHandOverMessages) {
    Installation install;
    struct Case { const char* keys; const char* shown; };
    const Case cases[] = {
        {"R<F1>", "Help: the expert analysis report."},
        {" TD", "The communication settings are incomplete."},
        {" TO", "The communications program is not installed."},
    };
    for (const Case& k : cases) {
        TempDir home;
        prepare_plain_home(install.program, home.path);
        const fs::path dump = home.path / "screen.txt";
        const RunResult r = run(install.program, headless(home.path, k.keys, dump));
        EXPECT_EQ(r.code, 3) << k.keys << r.err;
        EXPECT_NE(read(dump).find(k.shown), std::string::npos) << k.keys << "\n" << read(dump);
        EXPECT_TRUE(fs::exists(home.path / "KLV.MSG"));  // copied from the installation
    }
    // After message 101 the program goes on in the pull-down; Esc Esc leaves it.
    TempDir home;
    prepare_plain_home(install.program, home.path);
    const RunResult r = run(install.program, headless(home.path, " TO<Enter><Esc><Esc>", home.path / "s"));
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(Program, HandOverReplacesTheProgramWithTeleExe) {
    Installation install(
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$0\" \"$1\" \"$#\"; printf 'home=%s\\nkeys=%s\\ntoday=%s\\nbackend=%s\\n' "
        "\"$TW_HOME\" \"$TW_KEYS\" \"$TW_TODAY\" \"$TW_BACKEND\"; } > \"$TW_HOME/handover.txt\"\n"
        "exec \"$(dirname \"$0\")/trendwright\" TELE 5 3 1\n");
    TempDir home;
    prepare_plain_home(install.program, home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run(install.program, headless(home.path, " TO<Down>", dump));
    // tele.exe started the program again with "TELE 5 3 1"; it got the unread <Down>.
    EXPECT_EQ(r.code, 3) << r.err;
    const std::string record = read(home.path / "handover.txt");
    std::istringstream lines(record);
    std::string argv0, argv1, count;
    std::getline(lines, argv0);
    std::getline(lines, argv1);
    std::getline(lines, count);
    EXPECT_EQ(fs::path(argv0).filename(), "tele.exe");
    EXPECT_EQ(argv1, "DS 6 3 A  0 1200 C:\\ORV\\DATA\\ \"  \"");
    EXPECT_EQ(count, "1");
    EXPECT_NE(record.find("home=" + home.path.string() + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("keys=<Down>\n"), std::string::npos) << record;
    EXPECT_NE(record.find("today=12/19/2026\n"), std::string::npos) << record;
    EXPECT_NE(record.find("backend=headless\n"), std::string::npos) << record;
    // Back in the Telephone Update pull-down, on the item after Single Security.
    const auto screen = screen_lines(read(dump));
    EXPECT_EQ(at(screen, 14, 48, 14), "Other Services");
    EXPECT_EQ(at(screen, 4, 47, 10), " Telephone");
}

TEST(Program, DefaultHomeGetsTheMessageFile) {
    Installation install;
    TempDir data;
    // A new home starts in the System Parameters screen; Esc leaves it, Esc the bar.
    const RunResult r = run(install.program,
                      {"--backend", "headless", "--keys", "<Esc><Esc>", "--today", "12/19/2026"},
                      {{"XDG_DATA_HOME", data.path.string()}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(data.path / "trendwright" / "KLV.MSG"));
    EXPECT_TRUE(fs::exists(data.path / "trendwright" / "SYSPARMS.IDX"));

    const RunResult demo = run(install.program,
                         {"--demo", "--backend", "headless", "--keys", "<Esc>"},
                         {{"XDG_DATA_HOME", data.path.string()}});
    EXPECT_EQ(demo.code, 0) << demo.err;
    EXPECT_TRUE(fs::exists(data.path / "trendwright-demo" / "KLV.MSG"));
    EXPECT_TRUE(fs::exists(data.path / "trendwright-demo" / "SYSPARMS.IDX"));
}

TEST(Program, OptionsComeFromTheEnvironmentToo) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run(BUILD / "trendwright", {},
                      {{"TW_HOME", home.path.string()}, {"TW_BACKEND", "headless"},
                       {"TW_KEYS", "P"}, {"TW_SCREEN_DUMP", dump.string()},
                       {"TW_TODAY", "12/19/2026"}});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(read(dump).find("Enter Transaction"), std::string::npos);
}

TEST(Program, CommandLineHelpAndRefusals) {
    const RunResult help = run(BUILD / "trendwright", {"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--home", "--backend", "--keys", "--keys-file", "--screen-dump",
                               "--adapter", "--today", "--time", "--no-bell", "--demo",
                               "--printer", "--print-pdf", "--graphics", "TW_HOME"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    TempDir home;
    for (std::vector<std::string> bad : {std::vector<std::string>{"--today", "13/01/2026"},
                                         {"--today", "2026-12-19"},
                                         {"--time", "25:00:00"},
                                         {"--backend", "paper"},
                                         {"--adapter", "tandy"}}) {
        bad.insert(bad.end(), {"--home", home.path.string(), "--keys", "<Esc>"});
        if (bad[0] != "--backend") bad.insert(bad.end(), {"--backend", "headless"});
        const RunResult r = run(BUILD / "trendwright", bad);
        EXPECT_NE(r.code, 0) << bad[0] << " " << bad[1];
        EXPECT_NE(r.code, 3) << bad[0] << " " << bad[1];
    }
}

TEST(Program, KeysFromAFile) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    write(home.path / "keys.txt", "T");
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run(BUILD / "trendwright",
                      {"--home", home.path.string(), "--backend", "headless", "--keys-file",
                       (home.path / "keys.txt").string(), "--screen-dump", dump.string()});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(read(dump).find("Single Security"), std::string::npos);
}

}  // namespace

TEST(Program, AnOperationLeavesNothingBehindTheMenus) {
    TempDir home;
    prepare_home(BUILD / "trendwright", home.path);
    const fs::path dump = home.path / "screen.txt";
    // System Parameters fills rows 1 to 23; Esc leaves it and the pull-down opens again.
    const RunResult r = run(BUILD / "trendwright", headless(home.path, "F<Enter><Esc>", dump));
    EXPECT_EQ(r.code, 3) << r.err;
    const auto lines = screen_lines(read(dump));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(at(lines, 8, 2, 17), "System Parameters");
    for (size_t row = 19; row < lines.size(); ++row)
        EXPECT_EQ(at(lines, static_cast<int>(row), 0, 80).find_first_not_of(' '), std::string::npos) << row;
}
