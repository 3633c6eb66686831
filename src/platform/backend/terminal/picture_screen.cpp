// The terminal back end in a graphics mode.
#include "platform/backend/terminal/picture_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tw {
namespace {

// The pixel size of a terminal cell, where the terminal reports it (`ws` as the size
// query gave it); else a usual one.
void cell_size(const winsize& ws, int columns, int lines, int& width, int& height) {
    // These values stand when the terminal reports no pixel size. A report of 800 x 600 pixels for
    // 80 x 25 cells gives 10 x 24; the lower bound of 1 covers reports with fewer pixels than
    // cells.
    width = 10;
    height = 20;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && columns > 0 && lines > 0) {
        width = std::max(1, ws.ws_xpixel / columns);
        height = std::max(1, ws.ws_ypixel / lines);
    }
}

}  // namespace

TerminalFacts terminal_facts_of_environment() {
    TerminalFacts facts;
    for (const char* name : {"TERM", "TMUX", "KITTY_WINDOW_ID", "TERM_PROGRAM", "COLORTERM"}) {
        if (const char* value = std::getenv(name)) facts.environment[name] = value;
    }
    if (inside_tmux(facts)) facts.tmux = query_tmux();
    return facts;
}

std::string query_device_attributes(int in_fd, int out_fd, std::string* typed) {
    static const char QUERY[] = "\x1b[c";
    if (::write(out_fd, QUERY, sizeof QUERY - 1) != static_cast<ssize_t>(sizeof QUERY - 1)) return {};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    std::string bytes;
    for (;;) {
        // The reply ends with 'c' after "ESC [ ?".
        size_t start = bytes.find("\x1b[?");
        if (start != std::string::npos) {
            size_t end = bytes.find('c', start);
            if (end != std::string::npos) {
                if (typed) *typed += bytes.substr(0, start) + bytes.substr(end + 1);
                return bytes.substr(start, end + 1 - start);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        ssize_t n = ::read(in_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (typed) *typed += bytes;
    return {};
}

bool PictureScreen::configure(const std::string& name, bool ascii, std::string* error) {
    if (!graphics_protocol_from_name(name, protocol_, automatic_)) {
        if (error) *error = "unknown terminal graphics \"" + name + "\" (auto, kitty, sixel, iterm, symbols)";
        return false;
    }
    detected_ = !automatic_;
    const char* tmux = std::getenv("TMUX");
    in_tmux_ = tmux && *tmux;
    const char* term = std::getenv("TERM");
    symbols_ = ascii ? SymbolSet::ascii
                     : (term && std::string(term) == "linux" ? SymbolSet::console : SymbolSet::unicode);
    picture_.reset();
    shown_ = false;
    return true;
}

void PictureScreen::set_colours(TerminalColours colours) {
    colours_ = colours;
    // A FramePicture takes its colours at construction, so the old one is dropped and present
    // builds another.
    picture_.reset();
}

std::string PictureScreen::present(const DisplayFrame& frame, bool repaint, bool changed, int in_fd, int out_fd,
                                   std::string* typed) {
    bool asked_tmux = false;
    if (!detected_) {
        TerminalFacts facts = terminal_facts_of_environment();
        if (graphics_detection_needs_query(facts))
            facts.device_attributes = query_device_attributes(in_fd, out_fd, typed);
        protocol_ = detect_graphics_protocol(facts);
        tmux_ = facts.tmux;
        asked_tmux = true;
        detected_ = true;
    }
    if (!picture_) picture_ = std::make_unique<FramePicture>(protocol_, colours_, symbols_);
    // Inside tmux a picture of pixels is passed through, placed by where the pane lies
    // in the outer terminal, which is asked again whenever the picture is drawn afresh.
    const bool passed_through = in_tmux_ && protocol_ != GraphicsProtocol::symbols;
    if (passed_through && !asked_tmux && (repaint || !shown_)) tmux_ = query_tmux();
    picture_->set_tmux_passthrough(passed_through, tmux_.pane_top, tmux_.pane_left);
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0) ws = winsize{};
    int columns = 80, lines = 25;
    if (ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        lines = ws.ws_row;
    }
    int cell_width = 0, cell_height = 0;
    cell_size(ws, columns, lines, cell_width, cell_height);
    // A picture of pixels that reached the last line would scroll the screen up.
    const int usable = protocol_ == GraphicsProtocol::symbols ? lines : std::max(1, lines - 1);
    PictureArea area = fit_picture(columns, usable, cell_width, cell_height);
    // A screen with graphics text takes the text screen's 80 x 25 cells in symbols, where
    // the terminal holds them, so its text shows as characters, one in each cell, as the
    // text modes show theirs; a picture without text fills what the terminal has.
    const bool has_text = std::any_of(frame.text.begin(), frame.text.end(),
                                      [](const GraphicsTextCell& c) { return c.code != 0; });
    if (protocol_ == GraphicsProtocol::symbols && has_text && columns >= GRAPHICS_TEXT_COLUMNS &&
        lines >= GRAPHICS_TEXT_ROWS)
        area = {(columns - GRAPHICS_TEXT_COLUMNS) / 2, (lines - GRAPHICS_TEXT_ROWS) / 2, GRAPHICS_TEXT_COLUMNS,
                GRAPHICS_TEXT_ROWS};
    if (shown_ && !repaint && !changed && area == area_) return {};
    area_ = area;
    shown_ = true;
    return picture_->draw(frame, area, cell_width, cell_height);
}

std::string PictureScreen::leave() {
    if (!shown_) return {};
    // Clearing the flag makes the next present draw even an unchanged frame, and a second leave
    // return nothing.
    shown_ = false;
    return picture_ ? picture_->clear() : std::string();
}

}  // namespace tw
