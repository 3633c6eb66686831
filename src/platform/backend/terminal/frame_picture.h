#pragma once
// A graphics frame as a picture in a terminal: the protocol the terminal understands
// (kitty and iTerm inline images as PNG, sixel and Unicode symbols in colour through
// libchafa), the place of the picture (the PC screen's 4:3 shape, as large as fits,
// centred), and the bytes that draw it.
#include <map>
#include <memory>
#include <string>

#include "platform/display_frame.h"

namespace tw {

enum class GraphicsProtocol { symbols, sixel, kitty, iterm };

// "kitty", "sixel", "iterm", "symbols"; "" and "auto" ask for detection (*automatic).
// False for any other name.
[[nodiscard]] bool graphics_protocol_from_name(const std::string& name, GraphicsProtocol& protocol,
                                               bool& automatic);
const char* graphics_protocol_name(GraphicsProtocol protocol);

// What detection looks at: the environment (TERM, TMUX, KITTY_WINDOW_ID, TERM_PROGRAM,
// COLORTERM) and the terminal's answer to the primary device attributes query ("" when
// it gave none).
struct TerminalFacts {
    std::map<std::string, std::string> environment;
    std::string device_attributes;
};
// The best protocol of that terminal. Symbols inside tmux or screen (which pass no
// pictures on) and on the Linux console; kitty and iTerm by their own variables; sixel
// when the terminal lists it among its device attributes.
GraphicsProtocol detect_graphics_protocol(const TerminalFacts& facts);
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
    // cells of cell_width x cell_height pixels.
    std::string draw(const DisplayFrame& frame, const PictureArea& area, int cell_width, int cell_height);
    // The bytes that remove pictures the terminal keeps apart from its text (kitty).
    std::string clear() const;

private:
    std::string png_picture(const DisplayFrame& frame, const PictureArea& area) const;
    struct Chafa;
    GraphicsProtocol protocol_;
    TerminalColours colours_;
    SymbolSet symbol_set_;
    std::unique_ptr<Chafa> chafa_;
};

}  // namespace tw
