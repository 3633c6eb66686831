// Terminal back end on ncursesw.
//
// Drawing: the active text page is compared with what was drawn last and only changed
// cells are sent, through the wide-character API (box glyphs go out as UTF-8, never the
// line-drawing character set). It presents when the program waits for or polls a key,
// and at most every 30 ms while a long run writes to the screen. A resize or Ctrl-L
// repaints everything. A larger terminal shows the screen centred, the border around it
// in the screen's background; a terminal smaller than 80 x 25 is asked to grow and
// shows a notice, and the keys typed meanwhile wait until the screen can be seen.
// Ctrl-Z hands the terminal to the shell until it continues the program.
//
// Colours: the 16 text colours on the 8 backgrounds in CGA order (0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey, 8-15 bright), mapped onto the
// terminal's ANSI colours. Bright foregrounds use colours 8-15 when the terminal has 16
// colours, else bold. Where COLORTERM says the terminal takes 24-bit colour and the
// "-direct" form of its terminfo entry exists, the 16 colours go out with the PC's own
// values instead of the terminal's palette. Attribute bit 7 blinks or, with blinking switched off on the
// adapter, brightens the background. In mode 7 (monochrome cards) and on terminals
// without colours the monochrome rules apply: underline, bright, reverse, invisible.
//
// Keys: raw bytes, decoded by decode_terminal_key; the erase character comes from the
// terminal settings (VERASE) when the back end starts. The keys of one read (a paste, or
// keys typed faster than they are read) go into the key feed and reach the program one
// by one as it asks, so none is lost to a full queue or to a menu that empties the
// type-ahead. Bracketed paste is switched on: pasted text is typed as keys, its line
// ends as Enter.
#define NCURSES_WIDECHAR 1
#include "platform/backend/terminal.h"

#include "platform/backend/terminal/direct_colour.h"
#include "platform/backend/terminal/job_control.h"
#include "platform/backend/terminal/picture_screen.h"
#include "platform/backend/terminal/screen_placement.h"

#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display_frame.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;
constexpr auto PRESENT_INTERVAL = std::chrono::milliseconds(30);
// An Enter typed a moment too late for the screen before (the data update's summary goes
// back by itself) reaches the terminal while the program starts again: what arrives in
// this moment after a drop is dropped too.
constexpr auto DROP_TYPED_GRACE = std::chrono::milliseconds(1000);
// Bracketed paste on and off (DEC private mode 2004).
constexpr const char* PASTE_ON = "\x1b[?2004h";
constexpr const char* PASTE_OFF = "\x1b[?2004l";

struct TerminalState {
    SCREEN* screen = nullptr;
    bool active = false;
    bool suspended = false;
    bool ascii = false;
    bool colours = false;
    bool sixteen = false;  // terminal colours 8-15 usable
    bool direct_pairs = false;
    bool direct_colour = false;  // 24-bit colour: the PC's own colour values
    ScreenPlacement placement;   // where the 80 x 25 screen sits in the terminal
    bool notice_up = false;      // the terminal is too small: keys wait until it is not
    KeyFeed feed;                // keys read and not yet in the key queue, in order
    bool in_paste = false;       // between the bracketed-paste marks
    bool paste_cr = false;       // the last pasted byte was a CR (a CR LF is one Enter)
    bool grow_asked = false;     // the request to grow has been sent
    int border_attr = -1;        // the attribute the border around the screen shows; -1 not drawn
    KeyDecoderOptions decoder;
    std::string pending;  // bytes read but not yet decoded
    Clock::time_point pending_since{};
    int esc_delay_ms = 50;
    Clock::time_point last_present{};
    bool full_repaint = true;
    int last_lines = -1, last_cols = -1;
    DisplayChanges changes;             // what was drawn last
    PictureScreen picture;              // graphics modes
    bool drawing = false;               // a graphics frame changed since the last picture,
    Clock::time_point drawing_since{};  // from then on
    int cursor_visibility = -1;
    int cursor_style = -1;
    const char* set_cursor_style = nullptr;  // terminfo Ss (DECSCUSR)
    const char* reset_cursor_style = nullptr;
    short pair_of[16][16] = {};
};

TerminalState& ts() {
    static TerminalState s;
    return s;
}

// CGA colour number to the ANSI colour of a terminal.
constexpr short ANSI_OF_CGA[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short colour_pair(int fg, int bg, attr_t& extra) {
    TerminalState& s = ts();
    if (!s.sixteen) {
        if (fg >= 8) extra |= A_BOLD;
        fg &= 7;
        bg &= 7;
    }
    short& cached = s.pair_of[fg][bg];
    if (cached > 0) return cached;
    short tfg = static_cast<short>(ANSI_OF_CGA[fg & 7] + (fg >= 8 ? 8 : 0));
    short tbg = static_cast<short>(ANSI_OF_CGA[bg & 7] + (bg >= 8 ? 8 : 0));
    int pair = 0;
    if (s.direct_colour) {
        pair = 1 + bg * 16 + fg;
        init_extended_pair(pair, direct_colour_number(cga_colour(fg)), direct_colour_number(cga_colour(bg)));
        cached = static_cast<short>(pair);
    } else if (s.direct_pairs) {
        pair = 1 + bg * 16 + fg;
        init_pair(static_cast<short>(pair), tfg, tbg);
        cached = static_cast<short>(pair);
    } else {
        // Few pairs (8-colour terminals): let ncurses hand them out; a reused pair is
        // not cached, so it is looked up again next time.
        pair = alloc_pair(tfg, tbg);
        if (pair < 0) pair = 0;
    }
    return static_cast<short>(pair);
}

// Perceived brightness of a CGA colour, for the black/white rendering.
int brightness(int colour) {
    static const int level[16] = {0, 1, 3, 4, 2, 3, 4, 6, 3, 5, 7, 8, 5, 6, 8, 9};
    return level[colour & 15];
}

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool invisible = false;
};

Look look_of(uint8_t attr, const DisplayFrame& frame) {
    TerminalState& s = ts();
    const CellLook cell = cell_look(attr, frame.blink, frame.monochrome);
    Look l;
    if (cell.blink) l.attrs |= A_BLINK;
    if (frame.monochrome) {
        l.invisible = cell.invisible;
        if (cell.reverse) l.attrs |= A_REVERSE;
        if (cell.underline) l.attrs |= A_UNDERLINE;
        if (cell.intense) l.attrs |= A_BOLD;
        return l;
    }
    const int fg = cell.foreground, bg = cell.background;
    if (!s.colours) {
        // A light background (cyan, brown, grey) or one brighter than the text shows
        // as reverse video, a bright foreground (not dark grey) as bold. So the colour set's menu
        // text (white on grey) and its highlight (white on red) still differ.
        if (fg == bg) l.invisible = true;
        else if (brightness(bg) >= 4 || brightness(bg) > brightness(fg)) l.attrs |= A_REVERSE;
        if ((fg & 8) && fg != 8) l.attrs |= A_BOLD;  // dark grey stays plain
        return l;
    }
    l.pair = colour_pair(fg, bg, l.attrs);
    return l;
}

void draw_cell(int row, int column, uint8_t ch, uint8_t attr, const DisplayFrame& frame) {
    TerminalState& s = ts();
    Look l = look_of(attr, frame);
    if (l.invisible) ch = ' ';
    cchar_t cell;
    if (s.ascii) {
        wchar_t w[2] = {static_cast<wchar_t>(static_cast<unsigned char>(cp437_to_ascii(ch))), 0};
        setcchar(&cell, w, l.attrs, l.pair, nullptr);
    } else {
        wchar_t w[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), 0};
        setcchar(&cell, w, l.attrs, l.pair, nullptr);
    }
    mvadd_wch(row + s.placement.top, column + s.placement.left, &cell);
}

// Around a screen centred in a larger terminal: blanks in the screen's own background,
// that of its top-left cell (the screens clear to their screen colours), so the border
// reads as part of the screen.
void draw_border(int lines, int cols, const DisplayFrame& frame) {
    TerminalState& s = ts();
    const ScreenPlacement& p = s.placement;
    const int attr = frame.cell(0, 0) >> 8;
    if (attr == s.border_attr) return;
    s.border_attr = attr;
    if (p.top == 0 && p.left == 0) return;
    const Look l = look_of(static_cast<uint8_t>(attr), frame);
    cchar_t blank;
    wchar_t w[2] = {L' ', 0};
    setcchar(&blank, w, l.attrs & ~(A_BLINK | A_UNDERLINE), l.pair, nullptr);
    for (int r = 0; r < lines; ++r) {
        const bool inside_rows = r >= p.top && r < p.top + ROWS;
        for (int c = 0; c < cols; ++c) {
            if (inside_rows && c >= p.left && c < p.left + COLUMNS) {
                c = p.left + COLUMNS - 1;
                continue;
            }
            mvadd_wch(r, c, &blank);
        }
    }
}

void show_cursor_shape(int visibility, int style) {
    TerminalState& s = ts();
    if (visibility != s.cursor_visibility) {
        curs_set(visibility);
        s.cursor_visibility = visibility;
    }
    if (visibility > 0 && style != s.cursor_style && s.set_cursor_style) {
        // DECSCUSR: 2 steady block, 4 steady underline.
        putp(tiparm(s.set_cursor_style, style));
        s.cursor_style = style;
    }
}

void show_enlarge_notice(int lines, int cols) {
    TerminalState& s = ts();
    if (!s.grow_asked) {
        // Most terminal emulators grow their window on this request; the notice stays
        // until the size is right.
        putp(grow_request(lines, cols).c_str());
        s.grow_asked = true;
    }
    erase();
    const std::vector<std::string> rows = enlarge_notice_lines(lines, cols);
    const int width = cols > 0 ? cols : 1;
    int top = lines > static_cast<int>(rows.size()) ? (lines - static_cast<int>(rows.size())) / 2 : 0;
    for (size_t r = 0; r < rows.size() && top + static_cast<int>(r) < lines; ++r) {
        int left = (cols - static_cast<int>(rows[r].size())) / 2;
        mvaddnstr(top + static_cast<int>(r), left > 0 ? left : 0, rows[r].c_str(), width);
    }
    curs_set(0);
    s.cursor_visibility = 0;
}

// Bytes that ncurses does not know about (pictures), straight to the terminal.
void write_raw(const std::string& bytes) {
    if (bytes.empty()) return;
    std::fflush(stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// A graphics frame: the text screen is cleared once, and the picture is drawn when it
// changed (pixels, colours, the terminal's size).
void present_picture(const DisplayFrame& frame) {
    TerminalState& s = ts();
    const bool repaint = s.full_repaint || s.changes.repaint() || !s.picture.shown();
    if (repaint) erase();
    show_cursor_shape(0, s.cursor_style);
    refresh();
    s.full_repaint = false;
    std::string typed;
    write_raw(s.picture.present(frame, repaint, s.changes.pixels_changed(), STDIN_FILENO, STDOUT_FILENO, &typed));
    if (!typed.empty()) {
        if (s.pending.empty()) s.pending_since = Clock::now();
        s.pending += typed;
    }
}

void present_now() {
    TerminalState& s = ts();
    if (!s.active || s.suspended) return;
    s.last_present = Clock::now();
    s.drawing = false;
    int lines = 0, cols = 0;
    getmaxyx(stdscr, lines, cols);
    if (lines != s.last_lines || cols != s.last_cols) {
        s.last_lines = lines;
        s.last_cols = cols;
        s.full_repaint = true;
    }
    const ScreenPlacement placement = place_screen(lines, cols, ROWS, COLUMNS);
    if (!placement.fits) {
        show_enlarge_notice(lines, cols);
        s.notice_up = true;
        s.full_repaint = true;
        refresh();
        return;
    }
    if (s.notice_up) {
        // The keys typed meanwhile now reach the program.
        s.notice_up = false;
        s.feed.push_ahead();
    }
    if (placement.top != s.placement.top || placement.left != s.placement.left) s.full_repaint = true;
    s.placement = placement;
    if (s.full_repaint) {
        clearok(stdscr, TRUE);
        erase();
        s.border_attr = -1;
        s.changes.restart();
    }
    const DisplayFrame& frame = s.changes.take();
    if (frame.graphics) {
        present_picture(frame);
        return;
    }
    if (s.picture.shown()) {
        // Text again: the picture goes, and the whole text page is drawn afresh.
        write_raw(s.picture.leave());
        clearok(stdscr, TRUE);
        erase();
        s.border_attr = -1;
    }
    draw_border(lines, cols, frame);
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            if (!s.changes.cell_changed(r, c)) continue;
            const uint16_t cell = frame.cell(r, c);
            draw_cell(r, c, static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8), frame);
        }
    }
    s.full_repaint = false;
    const DisplayCursor& cursor = frame.cursor;
    if (!cursor.visible) {
        show_cursor_shape(0, s.cursor_style);
    } else {
        bool block = (cursor.end & 0x1F) - (cursor.start & 0x1F) >= 3;
        show_cursor_shape(block ? 2 : 1, block ? 2 : 4);
        move(cursor.row + s.placement.top, cursor.column + s.placement.left);
    }
    refresh();
}

void present_if_due(bool force) {
    TerminalState& s = ts();
    if (!s.active || s.suspended) return;
    bool dirty = s.full_repaint || s.changes.pending();
    if (!dirty) return;
    if (force) {
        present_now();
        return;
    }
    if (display_shows_pixels()) {
        // Pictures cost more to send: while a program draws, one is sent only after the
        // drawing has gone on for a while, so a quick drawing is sent once, finished.
        if (!s.drawing) {
            s.drawing = true;
            s.drawing_since = Clock::now();
        }
        if (Clock::now() - s.drawing_since >= std::chrono::milliseconds(PictureScreen::REDRAW_INTERVAL_MS))
            present_now();
        return;
    }
    if (Clock::now() - s.last_present >= PRESENT_INTERVAL) present_now();
}

void suspend();
void resume();

// Ctrl-Z: the terminal goes back to the shell and the process stops; when the shell
// continues it, the screen is drawn again.
void suspend_to_shell() {
    suspend();
    stop_for_shell();
    resume();
}

// Decodes the pending bytes into `keys`; a lone ESC or an unfinished sequence waits
// unless `final`.
void decode_pending(bool final, std::vector<BiosKey>& keys) {
    TerminalState& s = ts();
    while (!s.pending.empty()) {
        DecodedKey d = decode_terminal_key(s.pending, final, s.decoder);
        if (d.status == DecodeStatus::incomplete) return;
        s.pending.erase(0, d.consumed);
        s.pending_since = Clock::now();
        if (d.paste != PasteMark::none) {
            s.in_paste = d.paste == PasteMark::start;
            s.paste_cr = false;
        }
        if (d.status != DecodeStatus::key) continue;
        if (s.in_paste) {
            // Pasted text: its line ends are Enter, and control characters are text,
            // never a repaint or a suspension.
            const bool lf = d.key == bios_keys::CTRL_ENTER;
            const bool after_cr = s.paste_cr;
            s.paste_cr = d.key == bios_keys::ENTER;
            if (lf && after_cr) continue;
            if (lf) d.key = bios_keys::ENTER;
            if (d.key.character == 0x0C || d.key.character == 0x1A) continue;
            keys.push_back(d.key);
            continue;
        }
        if (d.key.character == 0x0C) {  // Ctrl-L: repaint the whole screen
            s.full_repaint = true;
            continue;
        }
        if (d.key.character == 0x1A) {  // Ctrl-Z: the shell gets the terminal until fg
            suspend_to_shell();
            continue;
        }
        keys.push_back(d.key);
    }
}

// Keys for the key queue: the typed-ahead ones at once, the next one when the program
// waits for a key. Nothing acts on a key while the screen cannot be seen.
void feed_keys(bool waiting) {
    TerminalState& s = ts();
    if (s.notice_up) return;
    s.feed.push_ahead();
    if (waiting && keyboard_queued() == 0) s.feed.push_next();
}

// True when standard input has hung up or closed, so a blocking read returns at once.
bool input_lost() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return errno != EINTR;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Reads what the terminal has sent; waits up to timeout_ms for the first byte
// (-1 = until something arrives).
void read_input(int timeout_ms) {
    TerminalState& s = ts();
    const bool paste_going_on = s.in_paste;
    timeout(timeout_ms);
    for (bool first = true;; first = false) {
        int ch = getch();
        if (ch == ERR) {
            if (first && timeout_ms < 0 && input_lost()) {
                // The terminal has gone (hang-up, closed input): nobody can type a key.
                backend_exit(1);
            }
            break;
        }
        if (ch == KEY_RESIZE) {
            s.full_repaint = true;
            present_now();
        } else if (ch >= 0 && ch <= 0xFF) {
            if (s.pending.empty()) s.pending_since = Clock::now();
            s.pending += static_cast<char>(ch);
        }
        timeout(0);
    }
    bool timed_out = !s.pending.empty() &&
                     Clock::now() - s.pending_since >= std::chrono::milliseconds(s.esc_delay_ms);
    std::vector<BiosKey> keys;
    decode_pending(false, keys);
    if (timed_out) decode_pending(true, keys);
    // The keys of one read arrived together; a paste goes on over reads.
    if (!keys.empty() && !s.feed.add_burst(keys, paste_going_on)) keyboard_refuse();
}

void poll() {
    TerminalState& s = ts();
    if (!s.active || s.suspended) return;
    read_input(0);
    feed_keys(false);
    present_if_due(false);
}

void wait_key() {
    TerminalState& s = ts();
    if (!s.active || s.suspended) {
        backend_exit(3);
    }
    present_if_due(true);
    feed_keys(true);
    while (keyboard_queued() == 0) {
        int wait = -1;
        if (!s.pending.empty()) {
            auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.pending_since).count();
            wait = s.esc_delay_ms - static_cast<int>(waited);
            if (wait < 1) wait = 1;
        }
        read_input(wait);
        present_if_due(true);
        feed_keys(true);
    }
}

void changed() { present_if_due(false); }

void present() { present_if_due(true); }

void bell(int) {
    if (ts().active && !ts().suspended) ::beep();
}

void suspend() {
    TerminalState& s = ts();
    if (!s.active || s.suspended) return;
    write_raw(s.picture.leave());
    if (s.reset_cursor_style) putp(s.reset_cursor_style);
    putp(PASTE_OFF);
    curs_set(1);
    endwin();
    s.suspended = true;
}

void resume() {
    TerminalState& s = ts();
    if (!s.active || !s.suspended) return;
    s.suspended = false;
    s.cursor_visibility = -1;
    s.cursor_style = -1;
    s.full_repaint = true;
    refresh();
    putp(PASTE_ON);
    present_now();
}

void stop() {
    TerminalState& s = ts();
    if (!s.active) return;
    if (!s.suspended) {
        write_raw(s.picture.leave());
        if (s.reset_cursor_style) putp(s.reset_cursor_style);
        putp(PASTE_OFF);
        curs_set(1);
        endwin();
    }
    if (s.screen) delscreen(s.screen);
    s.screen = nullptr;
    s.active = false;
    s.suspended = false;
}

// What the terminal has sent and the program has not read: gone, in the terminal's
// input, in the bytes not yet decoded, in the key feed and in the key queue.
void drop_typed() {
    TerminalState& s = ts();
    if (!s.active || s.suspended) return;
    for (const auto until = Clock::now() + DROP_TYPED_GRACE; Clock::now() < until;) {
        flushinp();
        napms(20);
    }
    flushinp();
    s.pending.clear();
    s.in_paste = false;
    s.paste_cr = false;
    s.feed.drop_typed();
    keyboard_clear();
}

const Backend TERMINAL = {poll, wait_key, changed, present, bell, suspend, resume, stop, drop_typed};

bool locale_is_utf8() {
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    if (!name) return false;
    std::string n = name;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n.find("utf-8") != std::string::npos || n.find("utf8") != std::string::npos;
}

}  // namespace

const Backend* open_terminal_backend(const BackendRequest& options, std::string* error) {
    TerminalState& s = ts();
    if (s.active) stop();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        if (error)
            *error =
                "the terminal back end needs a terminal on standard input and output (use --backend headless)";
        return nullptr;
    }
    // Only the character type follows the user's locale: numbers are formatted the
    // same everywhere. The user's locale says what the terminal's character set is; when
    // it is not UTF-8 the screen is drawn in ASCII. ncurses itself still runs in a UTF-8
    // locale where there is one, which is harmless for ASCII output.
    std::setlocale(LC_CTYPE, "");
    const bool terminal_utf8 = locale_is_utf8();
    if (!terminal_utf8) std::setlocale(LC_CTYPE, "C.UTF-8");
    s.ascii = options.ascii || !terminal_utf8;

    termios settings{};
    s.decoder.erase = 0x7F;
    if (tcgetattr(STDIN_FILENO, &settings) == 0) {
        cc_t erase = settings.c_cc[VERASE];
        s.decoder.erase = erase == _POSIX_VDISABLE ? 0 : static_cast<uint8_t>(erase);
    }
    if (const char* delay = std::getenv("ESCDELAY")) {
        int ms = std::atoi(delay);
        if (ms >= 10 && ms <= 2000) s.esc_delay_ms = ms;
    }

    if (!s.picture.configure(options.graphics, s.ascii, error)) return nullptr;

    s.screen = nullptr;
    s.direct_colour = false;
    const char* term = std::getenv("TERM");
    const bool offers_direct = offers_direct_colour(std::getenv("COLORTERM"));
    if (offers_direct && term) {
        // The terminal offers 24-bit colour: its "-direct" entry, where there is one,
        // lets the 16 PC colours go out with their own values.
        const std::string direct = direct_terminal_type(term);
        if (!direct.empty()) s.screen = newterm(direct.c_str(), stdout, stdin);
    }
    if (s.screen) {
        set_term(s.screen);
        char rgb_name[] = "RGB";
        s.direct_colour = has_colors() && (COLORS >= 0x1000000 || tigetflag(rgb_name) > 0);
        if (!s.direct_colour) {
            endwin();
            delscreen(s.screen);
            s.screen = nullptr;
        }
    }
    if (!s.screen) s.screen = newterm(nullptr, stdout, stdin);
    if (!s.screen) {
        if (error) *error = "the terminal type is not known to terminfo (check TERM)";
        return nullptr;
    }
    set_term(s.screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    s.colours = has_colors();
    if (s.colours) {
        start_color();
        s.sixteen = COLORS >= 16;
        s.direct_pairs = s.sixteen && COLOR_PAIRS >= 16 * 16 + 1;
    }
    std::memset(s.pair_of, 0, sizeof s.pair_of);
    char ss_name[] = "Ss";
    char se_name[] = "Se";
    const char* ss = tigetstr(ss_name);
    const char* se = tigetstr(se_name);
    s.set_cursor_style = (ss && ss != reinterpret_cast<char*>(-1)) ? ss : nullptr;
    s.reset_cursor_style = (se && se != reinterpret_cast<char*>(-1)) ? se : nullptr;
    s.pending.clear();
    s.active = true;
    s.suspended = false;
    s.full_repaint = true;
    s.cursor_visibility = -1;
    s.cursor_style = -1;
    s.last_lines = s.last_cols = -1;
    s.placement = ScreenPlacement{};
    s.notice_up = false;
    s.feed.start({});
    s.in_paste = false;
    s.paste_cr = false;
    s.grow_asked = false;
    putp(PASTE_ON);
    TerminalColours colours = TerminalColours::eight;
    if (offers_direct) colours = TerminalColours::direct;
    else if (s.colours && COLORS >= 256) colours = TerminalColours::indexed_256;
    else if (s.sixteen) colours = TerminalColours::sixteen;
    s.picture.set_colours(colours);
    s.changes.restart();
    return &TERMINAL;
}

}  // namespace tw
