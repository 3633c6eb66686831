// The Stock Plots screen on the emulated adapters: the whole picture of a small security
// in each resolution class against golden frames, probed pixels a reader can check by
// hand, the value rows, the keys, the cursor steps and the bad-input mends.
#include "reports/plot_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "graphics/graphics.h"
#include "graphics/rom_fonts.h"
#include "platform/backend/backend.h"
#include "platform/console_fonts.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "report_fixture.h"
#include "support/index_png.h"
#include "support/message_file.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tui/colours.h"
#include "tui/price_text.h"
#include "tui/screen.h"

namespace tw {
namespace {

using testing::IndexFrame;

const DayNumber DATA_END = parse_date_text("06/14/24");
const DayNumber MARKET = parse_date_text("05/16/24");

std::vector<IndexFrame> g_frames;  // the frame each time the screen waited for a key

void note_frame() {
    IndexFrame f;
    f.width = video_frame_width();
    f.height = video_frame_height();
    if (f.width) f.pixels.assign(video_frame_pixels(), video_frame_pixels() + f.width * f.height);
    g_frames.push_back(std::move(f));
}

uint8_t at(const IndexFrame& f, int x, int y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; }

// The colour index a colour is stored as in the frame's mode.
uint8_t stored(const IndexFrame& f, int colour) {
    if (f.width == 720) return colour & 1;
    if (f.height == 200 && video_adapter() == Adapter::cga) return colour != 0;
    return colour & 15;
}

// Whether the dots of the text's glyphs (read from the character set itself) are all in
// the colour at a pen position.
::testing::AssertionResult text_shown(const IndexFrame& f, const std::string& text, int colour, int x, int y) {
    const bool large = f.height == 350 && f.width == 640;
    const uint8_t* glyphs = rom_font_glyphs(large ? RomFont::set_8x14 : RomFont::set_8x8);
    const int height = large ? 14 : 8, ascent = large ? 12 : 6;
    for (size_t k = 0; k < text.size(); ++k)
        for (int r = 0; r < height; ++r)
            for (int d = 0; d < 8; ++d)
                if (glyphs[static_cast<uint8_t>(text[k]) * height + r] & (0x80 >> d)) {
                    const int px = x + 8 * static_cast<int>(k) + d, py = y - ascent + r;
                    if (at(f, px, py) != stored(f, colour))
                        return ::testing::AssertionFailure()
                               << "\"" << text << "\" dot (" << px << ", " << py << ")";
                }
    return ::testing::AssertionSuccess();
}

std::string golden_path(const std::string& name) {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/golden/" + name;
}

void expect_golden(const std::string& name, const IndexFrame& frame) {
    if (std::getenv("TW_UPDATE_GOLDEN")) {
        ASSERT_TRUE(testing::write_index_png(golden_path(name), frame));
        return;
    }
    IndexFrame want;
    ASSERT_TRUE(testing::read_index_png(golden_path(name), want)) << "missing golden " << name;
    ASSERT_EQ(frame.width, want.width);
    ASSERT_EQ(frame.height, want.height);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i)
        if (frame.pixels[i] != want.pixels[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << name << ": first difference at (" << first % want.width << ", " << first / want.width
                          << ")";
}

class PlotScreenTest : public ::testing::Test {
protected:
    testing::TempHome home;

    void SetUp() override {
        testing::write_fixture(DATA_END);
        holiday_table = {};
        home.write_file("KLV.MSG", testing::one_line_message_file({{280, "No graphics."}, {281, "No fonts."}}));
        set_message_file_name("KLV.MSG");
    }
    void TearDown() override {
        show_message(-1);
        backend_install(nullptr);
        testing::scripted_keys().on_wait = nullptr;
        system_settings.board_type.clear();
    }

    // Runs the screen on `adapter` with the key script; the frames of every wait are in
    // g_frames. The colours are those a new parameters file starts with on that display.
    int run(Adapter adapter, const std::string& script) {
        video_install(adapter);
        keyboard_clear();
        speaker_reset(true);
        text_mode = 3;
        current_video_mode = 0;  // a freshly started machine
        detect_display(text_mode, board_code, colour_display);
        if (colour_display == 1 && (board_code == 3 || board_code == 5)) reset_colours();
        else reset_black_white();
        show_message(0);
        std::vector<ScriptKey> keys;
        EXPECT_EQ(parse_key_script(script, keys), 0);
        auto& scripted = testing::scripted_keys();
        scripted.keys.clear();
        for (const ScriptKey& k : keys) scripted.keys.push_back(k.key);
        scripted.on_wait = note_frame;
        g_frames.clear();
        backend_install(&testing::SCRIPTED_BACKEND);
        const int result = run_plots(system_settings.data_path, MARKET, text_mode);
        EXPECT_TRUE(scripted.keys.empty()) << scripted.keys.size() << " keys left";
        return result;
    }
    // A security loaded and computed as the screen does it, to read the values it shows.
    const History& plotted(const char* ticker, int price_height) {
        DayNumber first = 0, last = 0;
        char name[64] = {};
        EXPECT_EQ(load_history(expected, system_settings.data_path, ticker, MARKET, first, last, name,
                               ANALYSIS_DAYS, price_height),
                  LOAD_OK);
        run_standard_indicators(expected);
        return expected;
    }
    int text_mode = 3;
    History expected{};
};

struct ClassCase {
    Adapter adapter;
    const char* name;
    int U, V;
    double W, H;
};
const ClassCase CLASSES[] = {
    {Adapter::hercules, "class0", 18, 45, 8.5, 13.6},
    {Adapter::cga, "class1", 10, 25, 8, 8},
    {Adapter::vga, "class2", 18, 45, 8, 14},
};

TEST_F(PlotScreenTest, EachResolutionClassDrawsTheWholePlot) {
    for (const ClassCase& c : CLASSES) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.adapter, "alpha<Enter><Left><Esc>"), 0);
        ASSERT_EQ(g_frames.size(), 8u);
        const IndexFrame& first = g_frames[6];
        const IndexFrame& moved = g_frames[7];
        const History& history = plotted("ALPHA", c.U);
        expect_golden(std::string("plot_") + c.name + ".png", first);
        expect_golden(std::string("plot_") + c.name + "_moved.png", moved);

        const PlotColours colours = plot_colours();
        const int fg = colour_scheme.screen.fg;
        auto X = [&](double k) { return static_cast<int>(k * c.W); };
        auto Y = [&](double r) { return static_cast<int>(r * c.H); };
        // Price axis: long ticks at U, 6U and 11U over x 34..38, short ones at 2U over 36..38.
        for (int x = 34; x <= 38; ++x) EXPECT_EQ(at(first, x, 6 * c.U), stored(first, fg)) << x;
        EXPECT_EQ(at(first, 36, 2 * c.U), stored(first, fg));
        EXPECT_EQ(at(first, 35, 2 * c.U), 0);
        // The newest day's bar at x = 478 runs from its high's row to its low's.
        const double scale = history.price_scale;
        const int yh = static_cast<int>(11 * c.U - (history.high[165] - history.range_low) / scale * 10);
        const int yl = static_cast<int>(11 * c.U - (history.low[165] - history.range_low) / scale * 10);
        // (The average and the limits may be drawn over up to three of its pixels.)
        int bar = 0;
        for (int y = yh; y <= yl; ++y) bar += at(first, 478, y) == stored(first, colours.price_bar);
        EXPECT_GE(bar, yl - yh + 1 - 3);
        EXPECT_NE(at(first, 478, yh - 1), stored(first, colours.price_bar));
        EXPECT_NE(at(first, 478, yl + 1), stored(first, colours.price_bar));
        // Labels, prompt, the date of the newest day and its values; rows 1 to 3 empty.
        EXPECT_TRUE(text_shown(first, "Volume", fg, X(61), Y(9)));
        EXPECT_TRUE(text_shown(first, "Use cursor keys and numbers to control data or ESC to quit.", fg, X(5),
                               static_cast<int>(25 * c.H - 2)));
        EXPECT_TRUE(text_shown(first, "05/16/24", fg, X(41), static_cast<int>(c.H - 1)));
        for (int x = X(69); x < X(79); ++x)
            for (int y = Y(1) - 6; y <= Y(3); ++y) ASSERT_EQ(at(first, x, y), 0) << x << "," << y;
        char price[PRICE_TEXT_SIZE];
        format_decimal(history.esa7[165], price);
        EXPECT_TRUE(
            text_shown(first, price, colours.values, X(79 - static_cast<double>(std::strlen(price))), Y(20)));
        // After the move the rows show the cursor day (164), prices from column 69.
        format_price(history.close[164], price);
        EXPECT_TRUE(text_shown(moved, price, colours.values, X(69), Y(1)));
        EXPECT_TRUE(text_shown(moved, format_date_text(history.day[164]), fg, X(41), static_cast<int>(c.H - 1)));
        // The ratings of the cursor day, 3 wide, ending at columns 69 and 77.
        const Posterior p = expert_rating(history, 164);
        const std::string up = std::to_string(static_cast<int>((p.up + 0.005) * 100));
        const std::string down = std::to_string(static_cast<int>((p.down + 0.005) * 100));
        EXPECT_TRUE(text_shown(moved, up, colours.values, X(69 - static_cast<double>(up.size())), Y(24)));
        EXPECT_TRUE(text_shown(moved, down, colours.values, X(77 - static_cast<double>(down.size())), Y(24)));
        // The highlight around "Volume" keeps its right edge (x = 80W - 1, between its top
        // and bottom rows) beside the value drawn in that row, on the first pass and after
        // the move.
        const int extra = c.adapter == Adapter::hercules ? 2 : 0;
        const int right = static_cast<int>(80 * c.W - 1);
        for (const IndexFrame* f : {&first, &moved})
            for (int y = static_cast<int>(8 * c.H + 1) + extra + 1; y < static_cast<int>(9 * c.H + 1) + extra; ++y)
                ASSERT_EQ(at(*f, right, y), stored(*f, colours.highlight)) << "right edge at y " << y;
        // Back in the program's text mode.
        EXPECT_EQ(get_video_mode(), text_mode);
        EXPECT_EQ(video_frame_width(), 0);
    }
}

TEST_F(PlotScreenTest, CursorKeysMoveByTheDirectionLastChosen) {
    // The cursor day is read off the date at the top of the screen. Every day of the
    // fixture's window has a close, so the moves are plain counts with wrapping.
    struct Case {
        const char* keys;
        int position;
    } cases[] = {
        {"0", 156},  // the digit 0 moves nine, to the left at first
        {"4", 161},
        {"<Right>3", 23},         // 165 wraps to 20, then three more to the right
        {"<Right><Left>0", 156},  // Left turns back: 20 -> 165, then nine
        {"x<F1><Home>5", 160},    // other keys do nothing
        {"<Up><Down>2", 163},     // panel changes leave the cursor where it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_EQ(run(Adapter::vga, std::string("alpha<Enter>") + c.keys + "<Esc>"), 0);
        const History& history = plotted("ALPHA", 18);
        for (int i = WINDOW_START; i <= LAST_DAY; ++i) ASSERT_GT(history.close[i], 0) << i;
        EXPECT_TRUE(text_shown(g_frames.back(), format_date_text(history.day[c.position]), colour_scheme.screen.fg,
                               41 * 8, 14 - 1));
    }
}

TEST_F(PlotScreenTest, ReferenceLinesOfTheRsiAndStochasticPanels) {
    for (const ClassCase& c : CLASSES) {
        SCOPED_TRACE(c.name);
        // Down four times: RSI (panel 5); four more: the stochastic (panel 8).
        ASSERT_EQ(run(c.adapter, "alpha<Enter><Down><Down><Down><Down><Down><Down><Down><Down><Esc>"), 0);
        const int top = 12 * c.U, bottom = 12 * c.U + 2 * c.V;
        const uint8_t reference = stored(g_frames[10], plot_colours().reference);
        struct Panel {
            const IndexFrame& frame;
            int inset;
        } panels[] = {{g_frames[10], static_cast<int>(1.5 * c.U)}, {g_frames[13], c.U}};
        for (const Panel& p : panels) {
            for (int y : {top + p.inset, bottom - p.inset}) {
                EXPECT_EQ(at(p.frame, 43, y), reference) << y;
                EXPECT_EQ(at(p.frame, 480, y), reference) << y;
                EXPECT_NE(at(p.frame, 43, y - 1), reference) << y;
            }
        }
        // The levels: 70 and 30 for the RSI, 80 and 20 for the stochastic.
        EXPECT_EQ(static_cast<int>(1.5 * c.U) * 100 / (2 * c.V), 30);
        EXPECT_EQ(c.U * 100 / (2 * c.V), 20);
    }
}

TEST_F(PlotScreenTest, UpOnTheFirstPanelShowsOnBalanceVolume) {
    ASSERT_EQ(run(Adapter::vga, "alpha<Enter><Up><Esc>"), 0);
    const IndexFrame up = g_frames[7];
    ASSERT_EQ(run(Adapter::vga, "alpha<Enter><Down><Down><Down><Down><Down><Down><Down><Down><Down><Esc>"), 0);
    const IndexFrame& down9 = g_frames[15];
    // Panel 10 reached both ways: the same lower panel (index 0 shows the background).
    const uint8_t background = stored(up, colour_scheme.screen.bg);
    auto shown = [&](const IndexFrame& f, int x, int y) { return at(f, x, y) == 0 ? background : at(f, x, y); };
    for (int y = 12 * 18 - 1; y <= 12 * 18 + 90; ++y)
        for (int x = 40; x <= 480; ++x) ASSERT_EQ(shown(up, x, y), shown(down9, x, y)) << x << "," << y;
    // The highlight moved from "Volume" (row 9) to "OBV" (row 18).
    const uint8_t highlight = stored(up, plot_colours().highlight);
    EXPECT_EQ(at(up, 484, 17 * 14 + 1), highlight);
    EXPECT_NE(at(up, 484, 8 * 14 + 1), highlight);
    EXPECT_NE(up, g_frames[6]) << "the lower panel changed";
}

TEST_F(PlotScreenTest, ASecurityWithoutVolumeDrawsNoVolumeBars) {
    int h = create_price_file(system_settings.data_path, "NOVOL", "No Volume Trust", DATA_END - 400, 'S', "NY",
                              "CO", 'N');
    for (int d = DATA_END - 400, i = 0; d <= DATA_END; ++d) {
        if (!is_trading_day(static_cast<DayNumber>(d))) continue;
        DayRecord r = testing::fixture_day(3, i++);
        r.volume = 0;
        write_day_buffered(h, DATA_END - 400, static_cast<DayNumber>(d), r);
    }
    flush_price_file(h);
    reset_price_cache();
    ASSERT_EQ(run(Adapter::vga, "novol<Enter><Esc>"), 0);
    const IndexFrame& f = g_frames[6];
    for (int x = 40; x <= 480; ++x)
        for (int y = 12 * 18; y <= 12 * 18 + 90; ++y) ASSERT_EQ(at(f, x, y), 0) << x << "," << y;
    EXPECT_EQ(plotted("NOVOL", 18).max_volume, 0);
}

TEST_F(PlotScreenTest, TickerEntryRulesAndTheLoadMessage) {
    // Refused: a leading "-", a cursor key, a second "-", a blank, a second character
    // after the "-". Accepted and made capitals: a, -, b.
    ASSERT_EQ(run(Adapter::vga, "-a-<Up>-b c<Enter><Esc>"), 0);
    EXPECT_EQ(speaker_tone_count(), 5);
    ASSERT_EQ(g_frames.size(), 10u);
    EXPECT_TRUE(text_shown(g_frames[8], "A-B", 1, 0, 13));
    EXPECT_TRUE(text_shown(g_frames[9], "Symbol not on file. Please enter again.", 1, 80, 13));
    // Eight characters end the entry by themselves; Esc then leaves without a plot.
    ASSERT_EQ(run(Adapter::vga, "ABCDEFGH<Esc>"), 0);
    ASSERT_EQ(g_frames.size(), 9u);
    EXPECT_TRUE(text_shown(g_frames[8], "Symbol not on file. Please enter again.", 1, 80, 13));
    EXPECT_EQ(get_video_mode(), 3);
}

TEST_F(PlotScreenTest, TheGraphicsBoardSettingCgaLowersTheBoard) {
    system_settings.board_type = "CGA";
    ASSERT_EQ(run(Adapter::vga, "alpha<Enter><Esc>"), 0);
    EXPECT_EQ(g_frames[6].height, 200);
    EXPECT_EQ(colour_scheme.screen.fg, colour_set().screen.fg) << "the screen pair is given back";
}

TEST(GraphicsBoardChoice, TheCgaSettingLowersABetterBoardAndDropsItsColour) {
    const int16_t saved_board = board_code, saved_colour = colour_display;
    const std::string saved_type = system_settings.board_type;
    board_code = GRAPHICS_VGA;
    colour_display = 1;
    system_settings.board_type = "VGA";
    GraphicsBoard g = graphics_board();
    EXPECT_EQ(g.board, GRAPHICS_VGA);
    EXPECT_EQ(g.colour, 1);
    EXPECT_TRUE(g.in_colour());
    system_settings.board_type = "CGA";
    g = graphics_board();
    EXPECT_EQ(g.board, GRAPHICS_CGA);
    EXPECT_EQ(g.colour, 0);
    EXPECT_FALSE(g.in_colour());
    board_code = GRAPHICS_HERCULES;  // not better than a CGA: left as it is
    g = graphics_board();
    EXPECT_EQ(g.board, GRAPHICS_HERCULES);
    EXPECT_EQ(g.colour, 1);
    EXPECT_FALSE(g.in_colour()) << "colour needs an EGA or a VGA";
    board_code = saved_board;
    colour_display = saved_colour;
    system_settings.board_type = saved_type;
}

TEST_F(PlotScreenTest, WithoutGraphicsOrFontsAMessageIsShownInText) {
    EXPECT_EQ(run(Adapter::mda, "<Esc>"), -1);
    EXPECT_EQ(video_frame_width(), 0);
    EXPECT_EQ(get_video_mode(), 7);

    const std::string saved = console_font_folder();
    set_console_font_folder(home.file("NOFONTS"));  // a folder that does not exist
    reset_rom_fonts();
    EXPECT_EQ(run(Adapter::vga, "<Esc>"), -1);
    EXPECT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].width, 0) << "the message waits in text mode";
    set_console_font_folder(saved);
    reset_rom_fonts();
}

TEST(PlotCursor, StepsOverDaysWithACloseAndWraps) {
    History history{};
    for (int i = 0; i < ANALYSIS_DAYS; ++i) history.close[i] = 10;
    history.close[163] = 0;
    history.close[22] = 0;
    struct Case {
        int direction, from, n, to;
    } cases[] = {
        {PLOT_LEFT, 20, 3, 162},   // 20 - 3 + 146 = 163, which has no close
        {PLOT_LEFT, 30, 9, 21},    // the digit 0 moves nine
        {PLOT_LEFT, 25, 3, 21},    // 22 is passed over
        {PLOT_RIGHT, 165, 1, 20},  // wraps to the first position
        {PLOT_RIGHT, 162, 1, 164}, {PLOT_RIGHT, 21, 1, 23}, {PLOT_LEFT, 20, 1, 165},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursor_step(history, c.direction, c.from, c.n), c.to) << c.from << " " << c.direction << c.n;
    for (int i = 0; i < ANALYSIS_DAYS; ++i) history.close[i] = 0;
    const int q = cursor_step(history, PLOT_LEFT, 100, 1);  // no day with a close: one round, then stop
    EXPECT_TRUE(q >= 20 && q <= 165);
}

// A VGA screen in graphics with the plot's geometry for it, outside the screen's own run.
PlotScreen vga_plot_screen() {
    reset_graphics_state();
    video_install(Adapter::vga);
    int16_t resolution = 0;
    EXPECT_EQ(start_graphics(GRAPHICS_VGA, 1, 0, resolution), 0);
    PlotScreen s;
    s.g = plot_geometry(resolution);
    return s;
}

// A flat window and flat series are drawn in the middle of their panels, never by a
// division by zero and never outside the panel.
TEST(PlotMends, FlatPricesAndFlatSeriesStayInTheMiddle) {
    PlotScreen s = vga_plot_screen();
    History& history = s.history;
    history.price_scale = 0;
    history.range_low = history.range_high = 5;
    EXPECT_EQ(plot_price_row(s.g, history, 5), 6 * 18);
    for (int i = 0; i < ANALYSIS_DAYS; ++i) {
        history.close[i] = 5;
        history.accumulation_pct[i] = 0;
        history.obv[i] = 7;
    }
    const int middle = 12 * 18 + 45, bottom = 12 * 18 + 90;
    struct Case {
        int panel, row;  // the only row the panel may draw on
    } cases[] = {{3, middle}, {10, bottom - 1}};
    for (const Case& c : cases) {
        s.panel = c.panel;
        draw_lower_panel(s);
        for (int y = 12 * 18 - 1; y <= bottom; ++y)
            for (int x = 40; x <= 482; ++x)
                if (y != c.row) {
                    ASSERT_EQ(video_read_pixel(x, y), 0) << c.panel << ": " << x << "," << y;
                }
        EXPECT_NE(video_read_pixel(plot_day_x(100), c.row), 0) << c.panel;
    }
}

TEST(PlotText, ValueFieldsAndSmallDigits) {
    PlotScreen s = vga_plot_screen();
    s.c.background = 0;
    note_frame();
    fill_rect(560, 5 * 14 - 12, 639, 5 * 14, 3);  // something for the field to clear
    show_real_value(s, 5, 70, 15, -1.5f, 9);
    show_int_value(s, 7, 70, 15, 42, 9);
    g_frames.clear();
    note_frame();
    const IndexFrame& f = g_frames[0];
    EXPECT_TRUE(text_shown(f, "(1.50)", 15, (80 - 6) * 8, 5 * 14));  // one column wider
    EXPECT_TRUE(text_shown(f, "42", 15, (79 - 2) * 8, 7 * 14));
    EXPECT_EQ(at(f, 560, 5 * 14 - 12), 0) << "the field was cleared";

    // "1" is one column and advances 3; the right-aligned number ends at the given x.
    draw_small_number_right(34, 100, 15, 10);
    g_frames.clear();
    note_frame();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(at(g_frames[0], 28, 100 + r), 15) << r;
    EXPECT_EQ(at(g_frames[0], 34, 100), 15);
    EXPECT_EQ(at(g_frames[0], 35, 100), 0);
    EXPECT_EQ(at(g_frames[0], 32, 102), 0) << "the hole of the 0";
    EXPECT_EQ(draw_small_number(200, 100, 15, 0), 200) << "the left-to-right form draws nothing for 0";
    EXPECT_EQ(draw_small_number(200, 100, 15, 17), 209);
}

}  // namespace
}  // namespace tw
