#pragma once
// The terminal back end in a graphics mode: which protocol it draws pictures with
// (forced, or detected on the first picture; inside tmux passed through to the terminal
// tmux runs in), where the picture goes, and when it is drawn again (after a change of
// the pixels or the colours, or of the terminal's size).
#include <memory>
#include <string>

#include "platform/backend/terminal/frame_picture.h"
#include "platform/display_frame.h"

namespace tw {

class PictureScreen {
public:
    // `name`: "", auto, kitty, sixel, iterm or symbols; false with a reason for others.
    // `ascii`: the terminal shows ASCII only.
    [[nodiscard]] bool configure(const std::string& name, bool ascii, std::string* error);
    // The colours of the terminal, once it is known.
    void set_colours(TerminalColours colours);
    // The bytes that show the frame (empty when nothing needs drawing). `repaint` after
    // the text screen was cleared; `changed` when the pixels or colours differ from last
    // time. Detection, when asked for, queries the terminal on in_fd/out_fd the first
    // time; other input read meanwhile is appended to *typed.
    std::string present(const DisplayFrame& frame, bool repaint, bool changed, int in_fd, int out_fd,
                        std::string* typed);
    // The bytes that take the picture away before text is drawn again.
    std::string leave();
    bool shown() const { return shown_; }
    // Pictures need at most this many ms between redraws while a program draws.
    static constexpr int REDRAW_INTERVAL_MS = 100;

private:
    GraphicsProtocol protocol_ = GraphicsProtocol::symbols;
    bool automatic_ = true;
    bool detected_ = false;
    TerminalColours colours_ = TerminalColours::sixteen;
    SymbolSet symbols_ = SymbolSet::unicode;
    std::unique_ptr<FramePicture> picture_;
    PictureArea area_;
    bool shown_ = false;
    bool in_tmux_ = false;
    TmuxFacts tmux_;
};

// The environment of this process, as detection reads it.
TerminalFacts terminal_facts_of_environment();
// Sends the primary device attributes query and returns the reply (up to 200 ms);
// other bytes that arrive meanwhile go to *typed.
std::string query_device_attributes(int in_fd, int out_fd, std::string* typed);

}  // namespace tw
