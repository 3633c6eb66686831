#pragma once
// A graphics frame as a picture in a terminal: the protocol the terminal understands
// (kitty and iTerm inline images as PNG, sixel and Unicode symbols in colour through
// libchafa), the place of the picture (the PC screen's 4:3 shape, as large as fits,
// centred), and the bytes that draw it.
#include <map>
#include <memory>
#include <string>

#include "platform/backend/terminal/tmux_passthrough.h"
#include "platform/display_frame.h"

namespace tw {

enum class GraphicsProtocol { symbols, sixel, kitty, iterm };

// "kitty", "sixel", "iterm", "symbols"; "" and "auto" ask for detection (*automatic).
// False for any other name.
[[nodiscard]] bool graphics_protocol_from_name(const std::string& name, GraphicsProtocol& protocol,
                                               bool& automatic);
const char* graphics_protocol_name(GraphicsProtocol protocol);

// What detection looks at: the environment (TERM, TMUX, KITTY_WINDOW_ID, TERM_PROGRAM,
// COLORTERM), the terminal's answer to the primary device attributes query ("" when
// it gave none) and, inside tmux, what tmux says of the terminal it runs in.
struct TerminalFacts {
    std::map<std::string, std::string> environment;
    std::string device_attributes;
    TmuxFacts tmux;
};
// The best protocol of that terminal. Inside tmux with allow-passthrough on, the form of
// the terminal tmux runs in (kitty for xterm-kitty, iTerm for WezTerm, sixel where tmux
// lists the feature or the terminal is a known sixel one), passed through; symbols inside
// tmux otherwise, inside screen (which passes no pictures on) and on the Linux console;
// kitty and iTerm by their own variables; sixel when the terminal lists it among its
// device attributes.
GraphicsProtocol detect_graphics_protocol(const TerminalFacts& facts);
// Whether the program runs inside tmux (TMUX is set), so pictures go out wrapped.
bool inside_tmux(const TerminalFacts& facts);
// True when detection needs the device attributes (the environment alone does not decide).
bool graphics_detection_needs_query(const TerminalFacts& facts);

// Where the picture goes, in character cells of the terminal.
struct PictureArea {
    int left = 0, top = 0, columns = 0, rows = 0;
    bool operator==(const PictureArea&) const = default;
};
// The largest 4:3 area (by the cells' pixel shape) inside a terminal of `columns` x
// `lines` cells, centred.
PictureArea fit_picture(int columns, int lines, int cell_width, int cell_height);

// Characters a symbol picture may use: Unicode block and border elements, only the
// half blocks of the Linux console's font, or ASCII.
enum class SymbolSet { unicode, console, ascii };

// Colours the terminal shows in symbol pictures.
enum class TerminalColours { eight, sixteen, indexed_256, direct };

class FramePicture {
public:
    FramePicture(GraphicsProtocol protocol, TerminalColours colours, SymbolSet symbols);
    ~FramePicture();
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;

    GraphicsProtocol protocol() const { return protocol_; }
    // The bytes that draw the frame's pixels into `area` (cursor moves included), for
    // cells of cell_width x cell_height pixels. Symbols in an area of the text grid's
    // 80 x 25 cells show the frame's graphics text as characters in their colours.
    std::string draw(const DisplayFrame& frame, const PictureArea& area, int cell_width, int cell_height);
    // The bytes that remove pictures the terminal keeps apart from its text (kitty).
    std::string clear() const;
    // Pictures of pixels go out wrapped for tmux's passthrough (`on`), placed in the outer
    // terminal by the pane's place in it.
    void set_tmux_passthrough(bool on, int pane_top, int pane_left);

private:
    // A sequence as it goes out: as it is, or wrapped for tmux.
    std::string outgoing(const std::string& sequence) const;
    std::string text_cells(const DisplayFrame& frame, const PictureArea& area) const;
    std::string sgr_colours(Rgb foreground, Rgb background) const;
    bool tmux_ = false;
    int pane_top_ = 0, pane_left_ = 0;
    std::string png_picture(const DisplayFrame& frame, const PictureArea& area) const;
    struct Chafa;
    GraphicsProtocol protocol_;
    TerminalColours colours_;
    SymbolSet symbol_set_;
    std::unique_ptr<Chafa> chafa_;
};

}  // namespace tw
