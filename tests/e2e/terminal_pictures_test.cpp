// The Stock Plots screen on the terminal back end inside tmux, as a person meets it there:
// with tmux's passthrough on, the pictures go to the terminal tmux runs in (a tmux client
// in a pseudo-terminal of the test plays it); without it, the block-symbol picture whose
// text (ticker, date, labels, values) is made of characters a person can read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/host_run.h"
#include "support/tmux_client.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;
using tw::testing::shell_quoted;
using tw::testing::TempDir;
using tw::testing::TmuxSession;
using tw::testing::without_tw_settings;
using namespace std::chrono_literals;

namespace {

const std::string PROGRAM = std::string(TW_BUILD_DIR) + "/trendwright";
const char* const TODAY = "12/19/2026";

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TerminalPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tw::testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(fs::exists(fs::path(TW_BUILD_DIR) / "KLV.MSG")) << "build the klv_msg target first";
        const std::string demo = without_tw_settings(
            shell_quoted(PROGRAM) + " --demo --home " + shell_quoted(home.path.string()) +
            " --backend headless --today " + TODAY + " --keys '<Esc>' >/dev/null 2>&1");
        ASSERT_EQ(std::system(demo.c_str()), 0);
    }
    // The program on the terminal back end, started once the file `go` exists (so a
    // client can attach and options be set first).
    std::string program(const std::string& graphics) const {
        return "sh -c " +
               shell_quoted("while [ ! -e " + shell_quoted(go().string()) + " ]; do sleep 0.05; done; exec " +
                            without_tw_settings(
                                shell_quoted(PROGRAM) + " --home " + shell_quoted(home.path.string()) +
                                " --backend terminal --no-bell --graphics " + graphics + " --today " + TODAY));
    }
    fs::path go() const { return home.path / "GO"; }
    void start(TmuxSession& s, const fs::path& record) const {
        s.record_output(record.string());
        std::ofstream(go()).put('\n');
    }
    // S, the ticker ALDN and Enter: the plot of the demo's first security.
    static void open_plot(TmuxSession& s, const fs::path& record) {
        ASSERT_TRUE(s.wait_for("Maintenance", false, 30s)) << s.last();
        ASSERT_TRUE(wait_until_reading_keys(s, record, "Right")) << "the menu bar does not answer Right";
        s.keys("S");
        ASSERT_TRUE(s.wait_for_absence("Maintenance", 30s)) << s.last();
        // The ticker prompt keeps what was typed ahead.
        for (const char* key : {"A", "L", "D", "N", "Enter"}) s.keys(key);
    }
    // The plot and the menu bar drop what was typed before they read keys (the plot
    // once the security is drawn, the bar once it is drawn again after the plot), so a
    // key sent as soon as something shows may be lost under load. A screen reads keys
    // when `probe`, a key that changes only what is shown (the plot's next panel, the
    // bar's next item), brings new output after the program's output has gone quiet;
    // twice in a row, so that output of the drawing itself, after a pause of a loaded
    // machine, is not taken for the answer.
    static bool wait_until_reading_keys(TmuxSession& s, const fs::path& record, const char* probe) {
        const auto size = [&] {
            std::error_code error;
            const auto n = fs::file_size(record, error);
            return error ? size_t{0} : static_cast<size_t>(n);
        };
        const auto quiet = [&] {
            size_t last = size();
            auto since = std::chrono::steady_clock::now();
            return TmuxSession::poll_until(
                [&] {
                    const size_t now = size();
                    if (now != last) {
                        last = now;
                        since = std::chrono::steady_clock::now();
                    }
                    return std::chrono::steady_clock::now() - since >= 300ms;
                },
                30s);
        };
        int answered = 0;
        return TmuxSession::poll_until(
            [&] {
                if (!quiet()) return false;
                const size_t before = size();
                s.keys(probe);
                answered = TmuxSession::poll_until([&] { return size() > before; }, 5s) ? answered + 1 : 0;
                return answered == 2;
            },
            90s);
    }
    // Esc once the plot reads keys, then Esc on the menu bar ends the program.
    static void leave(TmuxSession& s, const fs::path& record) {
        ASSERT_TRUE(wait_until_reading_keys(s, record, "Down")) << "the plot does not answer Down";
        s.keys("Escape");
        ASSERT_TRUE(s.wait_for("Maintenance", false, 30s)) << s.last();
        ASSERT_TRUE(wait_until_reading_keys(s, record, "Right")) << "the menu bar does not answer Right";
        s.keys("Escape");
        EXPECT_EQ(s.wait_for_exit(30s), 0) << s.last();
    }
    TempDir home{"twpictures"};
};

TEST_F(TerminalPictures, WithoutPassthroughThePlotIsSymbolsWithItsTextInCharacters) {
    TmuxSession s(program("auto"), "tmux-256color", 80, 25);
    ASSERT_TRUE(s.started());
    const fs::path record = home.path / "out.bytes";
    start(s, record);
    open_plot(s, record);
    // The labels stand from the ticker prompt on; the name and the values come with the
    // security.
    ASSERT_TRUE(s.wait_for("Alden Machine Works", false, 15s)) << s.last();
    const std::regex up_limit_value("Up Limit +[0-9]+\\.[0-9][0-9]");
    EXPECT_TRUE(TmuxSession::poll_until([&] { return std::regex_search(s.screen(), up_limit_value); }, 10s))
        << s.screen();
    const std::string pane = s.screen();
    std::istringstream lines(pane);
    std::string first;
    std::getline(lines, first);
    // The title line: the ticker, the name and the date of the day shown.
    EXPECT_EQ(first.rfind("ALDN", 0), 0u) << first;
    EXPECT_TRUE(std::regex_search(first, std::regex("\\b[01][0-9]/[0-3][0-9]/26\\b"))) << first;
    for (const char* label : {"Close", "Up Limit", "Dn Limit", "Velocity", "RSI", "Cursor", "ER"})
        EXPECT_NE(pane.find(label), std::string::npos) << label << "\n" << pane;
    // The panels are block symbols; nothing was wrapped for a passthrough.
    EXPECT_NE(pane.find("\u2589"), std::string::npos) << pane;
    EXPECT_EQ(file_text(record).find("\x1bPtmux;"), std::string::npos);
    leave(s, record);
}

TEST_F(TerminalPictures, WithPassthroughOnPicturesArriveWrappedAndReachTheOuterTerminal) {
    struct Case {
        const char* graphics;
        const char* outer_term;  // the terminal tmux runs in
        const char* wrapped;     // the start of the program's wrapped picture
        const char* passed;      // what the outer terminal then receives
    };
    const Case cases[] = {
        // Found from the terminal tmux runs in: mlterm draws sixels.
        {"auto", "mlterm", "\x1bPtmux;\x1b\x1bP", "q\""},
        // Forced: a kitty picture, in chunks each wrapped on its own.
        {"kitty", "xterm-256color", "\x1bPtmux;\x1b\x1b_Ga=T,f=100", "\x1b_Ga=T,f=100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        fs::remove(go());
        TmuxSession s(program(c.graphics), "tmux-256color", 80, 25);
        ASSERT_TRUE(s.started());
        s.command("set -g allow-passthrough on");
        s.command("set -g status off");
        tw::testing::TmuxClient client(s.socket(), c.outer_term, 80, 25);
        ASSERT_TRUE(client.started());
        ASSERT_TRUE(TmuxSession::poll_until([&] { return !s.command("list-clients").empty(); }, 5s));
        const fs::path record = home.path / (std::string(c.graphics) + ".bytes");
        start(s, record);
        open_plot(s, record);
        ASSERT_TRUE(
            TmuxSession::poll_until([&] { return file_text(record).find(c.wrapped) != std::string::npos; }, 30s))
            << "no wrapped picture";
        // tmux took the wrapping off and handed the picture to the outer terminal.
        EXPECT_TRUE(TmuxSession::poll_until(
            [&] {
                const std::string out = client.output();
                const size_t at = out.find(c.passed);
                return at != std::string::npos && out.find("tmux;") == std::string::npos;
            },
            30s))
            << "the outer terminal got no picture";
        leave(s, record);
    }
}

}  // namespace
