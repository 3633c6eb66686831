// Graphics frames drawn into a terminal through libchafa.
#include "platform/backend/terminal/frame_picture.h"

#include <chafa.h>

#include "platform/cp437.h"
#include "platform/frame_png.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tw {
namespace {

// An unset variable and an empty one both come back as an empty string, so the empty() tests below
// treat them alike.
std::string lookup(const std::map<std::string, std::string>& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

// rfind from position 0 can match only at the start, so the rest of the string is not searched.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool has_word(const std::string& list, const std::string& word) {
    size_t at = 0;
    for (;;) {
        const size_t end = list.find(',', at);
        if (list.compare(at, end == std::string::npos ? std::string::npos : end - at, word) == 0) return true;
        if (end == std::string::npos) return false;
        at = end + 1;
    }
}

// The form tmux can pass on to the terminal it runs in.
GraphicsProtocol protocol_through_tmux(const TmuxFacts& t) {
    if (!t.answered || !t.passthrough) return GraphicsProtocol::symbols;
    const std::string& term = t.client_term;
    if (term == "xterm-kitty") return GraphicsProtocol::kitty;
    if (starts_with(term, "wezterm")) return GraphicsProtocol::iterm;
    if (has_word(t.client_features, "sixel") || starts_with(term, "mlterm") || starts_with(term, "foot") ||
        starts_with(term, "contour") || starts_with(term, "yaft"))
        return GraphicsProtocol::sixel;
    return GraphicsProtocol::symbols;
}

// Decided by the environment alone: -1 when it does not say.
int protocol_by_environment(const TerminalFacts& facts) {
    const auto& env = facts.environment;
    const std::string term = lookup(env, "TERM");
    // A multiplexer draws its own screen from what it understood, and pictures are not
    // part of it, unless tmux passes them on to the terminal it runs in; the Linux
    // console knows no pictures at all.
    if (inside_tmux(facts)) return static_cast<int>(protocol_through_tmux(facts.tmux));
    if (starts_with(term, "tmux") || starts_with(term, "screen") || term == "linux")
        return static_cast<int>(GraphicsProtocol::symbols);
    if (!lookup(env, "KITTY_WINDOW_ID").empty() || term == "xterm-kitty")
        return static_cast<int>(GraphicsProtocol::kitty);
    const std::string program = lookup(env, "TERM_PROGRAM");
    if (program == "iTerm.app" || program == "WezTerm") return static_cast<int>(GraphicsProtocol::iterm);
    return -1;
}

// The device attributes reply "ESC [ ? 62 ; 4 ; 22 c" lists 4 when the terminal draws sixels.
bool attributes_list_sixel(const std::string& reply) {
    size_t at = reply.find("[?");
    if (at == std::string::npos) return false;
    std::string number;
    // Digits are gathered until another byte ends the number, and the number is compared whole: 62
    // and 14 do not count as 4. In the reply above "62" is dropped at its semicolon and "4"
    // matches at the next one.
    for (size_t i = at + 2; i < reply.size(); ++i) {
        const char c = reply[i];
        if (c >= '0' && c <= '9') {
            number += c;
            continue;
        }
        if (number == "4") return true;
        number.clear();
        // Checked after the number, so a 4 that stands last, just before the closing 'c', is still
        // found.
        if (c != ';') break;
    }
    return false;
}

int squared_distance(Rgb a, Rgb b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// The CGA colour nearest to an RGB value (of the first 8 only, or of all 16).
int nearest_cga_colour(Rgb c, bool sixteen) {
    int best = 0;
    for (int i = 1; i < (sixteen ? 16 : 8); ++i)
        if (squared_distance(c, cga_colour(i)) < squared_distance(c, cga_colour(best))) best = i;
    return best;
}

// The nearest colour of the xterm 256-colour cube and grey ramp (16 to 255).
int xterm_256_index(Rgb c) {
    static constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(v - LEVELS[i]) < std::abs(v - LEVELS[best])) best = i;
        return best;
    };
    const int r = level(c.r), g = level(c.g), b = level(c.b);
    const int cube = 16 + 36 * r + 6 * g + b;
    const Rgb cube_rgb{static_cast<uint8_t>(LEVELS[r]), static_cast<uint8_t>(LEVELS[g]),
                       static_cast<uint8_t>(LEVELS[b])};
    const int grey_step = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
    const uint8_t grey_level = static_cast<uint8_t>(8 + 10 * grey_step);
    const Rgb grey{grey_level, grey_level, grey_level};
    return squared_distance(c, grey) < squared_distance(c, cube_rgb) ? 232 + grey_step : cube;
}

}  // namespace

bool graphics_protocol_from_name(const std::string& name, GraphicsProtocol& protocol, bool& automatic) {
    automatic = name.empty() || name == "auto";
    if (automatic) {
        protocol = GraphicsProtocol::symbols;
        return true;
    }
    for (GraphicsProtocol p :
         {GraphicsProtocol::symbols, GraphicsProtocol::sixel, GraphicsProtocol::kitty, GraphicsProtocol::iterm}) {
        if (name == graphics_protocol_name(p)) {
            protocol = p;
            return true;
        }
    }
    return false;
}

const char* graphics_protocol_name(GraphicsProtocol protocol) {
    switch (protocol) {
        case GraphicsProtocol::sixel: return "sixel";
        case GraphicsProtocol::kitty: return "kitty";
        case GraphicsProtocol::iterm: return "iterm";
        case GraphicsProtocol::symbols: break;
    }
    return "symbols";
}

bool inside_tmux(const TerminalFacts& facts) { return !lookup(facts.environment, "TMUX").empty(); }

// Asks the same function as detect_graphics_protocol, so the query is skipped exactly when its
// reply would not be looked at.
bool graphics_detection_needs_query(const TerminalFacts& facts) { return protocol_by_environment(facts) < 0; }

GraphicsProtocol detect_graphics_protocol(const TerminalFacts& facts) {
    const int by_environment = protocol_by_environment(facts);
    if (by_environment >= 0) return static_cast<GraphicsProtocol>(by_environment);
    // A terminal that gave no reply has an empty string here, which lists nothing and leads to
    // symbols.
    return attributes_list_sixel(facts.device_attributes) ? GraphicsProtocol::sixel : GraphicsProtocol::symbols;
}

// Tries the full width first and falls back to the full height when the rows do not fit. With 80 x
// 25 cells of 10 x 20 pixels the width asks for (2400 + 40) / 80 = 30 rows, more than 25; the
// height then gives (2000 + 15) / 30 = 67 columns, placed at left 6, top 0.
PictureArea fit_picture(int columns, int lines, int cell_width, int cell_height) {
    PictureArea a;
    // The area stays at zero columns and rows, for which draw returns no bytes.
    if (columns <= 0 || lines <= 0) return a;
    cell_width = std::max(cell_width, 1);
    cell_height = std::max(cell_height, 1);
    // Width 4 to height 3 in pixels: columns * cell_width * 3 = rows * cell_height * 4.
    a.columns = columns;
    // Half the divisor is added before the division, so the result is rounded to the nearest row
    // and not down.
    a.rows = (columns * cell_width * 3 + 2 * cell_height) / (4 * cell_height);
    if (a.rows > lines) {
        a.rows = lines;
        a.columns = (lines * cell_height * 4 + (3 * cell_width) / 2) / (3 * cell_width);
    }
    // Rounding can give 0: a single column of 10 x 20 cells yields (30 + 40) / 80 = 0 rows, raised
    // to 1 here.
    a.columns = std::clamp(a.columns, 1, columns);
    a.rows = std::clamp(a.rows, 1, lines);
    a.left = (columns - a.columns) / 2;
    a.top = (lines - a.rows) / 2;
    return a;
}

// Owns one reference to each library object and keeps the chafa types out of the header. The four
// sizes are those the canvas was built for, and the pixel buffer is reused from frame to frame.
struct FramePicture::Chafa {
    ChafaTermInfo* term = nullptr;
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvas* canvas = nullptr;
    int columns = 0, rows = 0, cell_width = 0, cell_height = 0;
    std::vector<uint8_t> rgb;

    ~Chafa() {
        // The canvas is still null when no sixel or symbol picture was ever drawn.
        if (canvas) chafa_canvas_unref(canvas);
        if (symbols) chafa_symbol_map_unref(symbols);
        if (term) chafa_term_info_unref(term);
    }
};

FramePicture::FramePicture(GraphicsProtocol protocol, TerminalColours colours, SymbolSet symbols)
    : protocol_(protocol), colours_(colours), symbol_set_(symbols), chafa_(std::make_unique<Chafa>()) {
    // The terminal's own sequences where the database knows them, any others from the
    // database's fallback (a protocol forced on a terminal it does not list).
    ChafaTermDb* db = chafa_term_db_get_default();
    gchar** environment = g_get_environ();
    chafa_->term = chafa_term_db_detect(db, environment);
    g_strfreev(environment);
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
    chafa_term_info_supplement(chafa_->term, fallback);
    chafa_term_info_unref(fallback);
    chafa_->symbols = chafa_symbol_map_new();
    if (symbol_set_ == SymbolSet::ascii) {
        chafa_symbol_map_add_by_tags(chafa_->symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_ASCII));
    } else if (symbol_set_ == SymbolSet::console) {
        chafa_symbol_map_add_by_tags(
            chafa_->symbols,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE));
    } else {
        chafa_symbol_map_add_by_tags(
            chafa_->symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                          CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(
            chafa_->symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
    }
}

// Defined here because unique_ptr needs the complete Chafa type to delete it, and the header only
// declares that type.
FramePicture::~FramePicture() = default;

std::string FramePicture::draw(const DisplayFrame& frame, const PictureArea& area, int cell_width,
                               int cell_height) {
    if (!frame.graphics || frame.width <= 0 || frame.height <= 0 || area.columns <= 0 || area.rows <= 0) return {};
    auto move_to = [](int row, int column) {
        return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    };
    // A picture passed through tmux is placed in the outer terminal by a move of its own.
    const std::string place = move_to(area.top, area.left) +
                              (tmux_ ? outgoing(move_to(area.top + pane_top_, area.left + pane_left_))
                                     : std::string());
    if (protocol_ == GraphicsProtocol::kitty || protocol_ == GraphicsProtocol::iterm)
        return place + png_picture(frame, area);
    Chafa& c = *chafa_;
    if (!c.canvas || c.columns != area.columns || c.rows != area.rows || c.cell_width != cell_width ||
        c.cell_height != cell_height) {
        if (c.canvas) chafa_canvas_unref(c.canvas);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area.columns, area.rows);
        chafa_canvas_config_set_cell_geometry(config, std::max(cell_width, 1), std::max(cell_height, 1));
        ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
        if (protocol_ == GraphicsProtocol::sixel) pixel_mode = CHAFA_PIXEL_MODE_SIXELS;
        if (protocol_ == GraphicsProtocol::kitty) pixel_mode = CHAFA_PIXEL_MODE_KITTY;
        if (protocol_ == GraphicsProtocol::iterm) pixel_mode = CHAFA_PIXEL_MODE_ITERM2;
        chafa_canvas_config_set_pixel_mode(config, pixel_mode);
        // Sixels with the fixed 256-colour palette: the frame's 16 colours all lie close to
        // it, and chafa then needs no palette of its own (half the time).
        ChafaCanvasMode mode = protocol_ == GraphicsProtocol::sixel ? CHAFA_CANVAS_MODE_INDEXED_256
                                                                    : CHAFA_CANVAS_MODE_TRUECOLOR;
        if (protocol_ == GraphicsProtocol::symbols) {
            if (colours_ == TerminalColours::eight) mode = CHAFA_CANVAS_MODE_INDEXED_8;
            if (colours_ == TerminalColours::sixteen) mode = CHAFA_CANVAS_MODE_INDEXED_16;
            if (colours_ == TerminalColours::indexed_256) mode = CHAFA_CANVAS_MODE_INDEXED_240;
        }
        chafa_canvas_config_set_canvas_mode(config, mode);
        chafa_canvas_config_set_symbol_map(config, c.symbols);
        // Sharp edges: the pictures are lines and text on a plain ground.
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        chafa_canvas_config_set_work_factor(config, 0.2f);
        c.canvas = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        c.columns = area.columns;
        c.rows = area.rows;
        c.cell_width = cell_width;
        c.cell_height = cell_height;
    }
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    c.rgb.resize(count * 3);
    for (size_t i = 0; i < count && i < frame.pixels.size(); ++i) {
        const Rgb rgb = frame.colours[frame.pixels[i] & 15];
        c.rgb[3 * i] = rgb.r;
        c.rgb[3 * i + 1] = rgb.g;
        c.rgb[3 * i + 2] = rgb.b;
    }
    chafa_canvas_draw_all_pixels(c.canvas, CHAFA_PIXEL_RGB8, c.rgb.data(), frame.width, frame.height,
                                 frame.width * 3);
    GString* printed = chafa_canvas_print(c.canvas, c.term);
    const std::string picture(printed->str, printed->len);
    g_string_free(printed, TRUE);

    std::string out;
    if (protocol_ != GraphicsProtocol::symbols) {
        out += place;
        out += outgoing(picture);
        return out;
    }
    // Symbols come as rows ended by newlines: each row goes to its place.
    size_t at = 0;
    for (int row = 0; row < area.rows && at <= picture.size(); ++row) {
        size_t end = picture.find('\n', at);
        if (end == std::string::npos) end = picture.size();
        out += move_to(area.top + row, area.left);
        out.append(picture, at, end - at);
        at = end + 1;
    }
    out += "\x1b[0m";
    out += text_cells(frame, area);
    return out;
}

std::string FramePicture::text_cells(const DisplayFrame& frame, const PictureArea& area) const {
    // Only where each cell of the text grid is one cell of the terminal.
    if (area.columns != GRAPHICS_TEXT_COLUMNS || area.rows != GRAPHICS_TEXT_ROWS ||
        frame.text.size() != static_cast<size_t>(GRAPHICS_TEXT_COLUMNS * GRAPHICS_TEXT_ROWS))
        return {};
    std::string out;
    for (int row = 0; row < GRAPHICS_TEXT_ROWS; ++row) {
        const GraphicsTextCell* line = &frame.text[static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS)];
        for (int column = 0; column < GRAPHICS_TEXT_COLUMNS; ++column) {
            const GraphicsTextCell& c = line[column];
            if (c.code == 0) continue;
            // A run of cells in one colour pair goes out after one move and one colour.
            const bool continues = column > 0 && line[column - 1].code != 0;
            const bool same_colours = continues && line[column - 1].foreground == c.foreground &&
                                      line[column - 1].background == c.background;
            if (!continues)
                out += "\x1b[" + std::to_string(area.top + row + 1) + ";" +
                       std::to_string(area.left + column + 1) + "H";
            if (!same_colours)
                out += sgr_colours(frame.colours[c.foreground & 15], frame.colours[c.background & 15]);
            if (symbol_set_ == SymbolSet::ascii) out += cp437_to_ascii(c.code);
            else append_utf8(out, cp437_to_unicode(c.code));
        }
    }
    if (!out.empty()) out += "\x1b[0m";
    return out;
}

std::string FramePicture::sgr_colours(Rgb foreground, Rgb background) const {
    auto rgb = [](Rgb c) { return std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b); };
    switch (colours_) {
        case TerminalColours::direct: return "\x1b[38;2;" + rgb(foreground) + ";48;2;" + rgb(background) + "m";
        case TerminalColours::indexed_256:
            return "\x1b[38;5;" + std::to_string(xterm_256_index(foreground)) + ";48;5;" +
                   std::to_string(xterm_256_index(background)) + "m";
        case TerminalColours::sixteen:
        case TerminalColours::eight: break;
    }
    // The terminal's own 16 (or 8) colours, in the order of its palette.
    static constexpr int ANSI_OF_CGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const bool bright = colours_ == TerminalColours::sixteen;
    auto code = [&](Rgb c, int base, int bright_base) {
        const int cga = nearest_cga_colour(c, bright);
        return std::to_string((cga >= 8 ? bright_base : base) + ANSI_OF_CGA[cga & 7]);
    };
    return "\x1b[" + code(foreground, 30, 90) + ";" + code(background, 40, 100) + "m";
}

std::string FramePicture::png_picture(const DisplayFrame& frame, const PictureArea& area) const {
    // Kitty and iTerm take a PNG and scale it to the cells they are given: the frame goes
    // at its own size, a few kilobytes, where raw pixels would be megabytes.
    std::string png;
    if (!encode_frame_png(frame, png)) return {};
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    const std::string data(encoded);
    g_free(encoded);
    std::string out;
    if (protocol_ == GraphicsProtocol::iterm) {
        out = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
              ";width=" + std::to_string(area.columns) + ";height=" + std::to_string(area.rows) +
              ";preserveAspectRatio=0:" + data + "\a";
        return outgoing(out);
    }
    // Kitty: the previous picture goes; the new one in chunks of 4096 bytes, without a
    // reply (q=2) and without moving the cursor (C=1).
    out = clear();
    const size_t CHUNK = 4096;
    // Through tmux each chunk is a passthrough of its own, well inside tmux's limit.
    for (size_t at = 0; at < data.size() || at == 0; at += CHUNK) {
        const bool last = at + CHUNK >= data.size();
        std::string chunk = "\x1b_G";
        if (at == 0)
            chunk += "a=T,f=100,q=2,C=1,c=" + std::to_string(area.columns) + ",r=" + std::to_string(area.rows) +
                     ",";
        chunk += last ? "m=0;" : "m=1;";
        chunk.append(data, at, std::min(CHUNK, data.size() - at));
        chunk += "\x1b\\";
        out += outgoing(chunk);
        if (last) break;
    }
    return out;
}

std::string FramePicture::clear() const {
    // Kitty keeps pictures on a layer of their own: delete them all, data included.
    return protocol_ == GraphicsProtocol::kitty ? outgoing("\x1b_Ga=d,d=A\x1b\\") : std::string();
}

void FramePicture::set_tmux_passthrough(bool on, int pane_top, int pane_left) {
    tmux_ = on && protocol_ != GraphicsProtocol::symbols;
    pane_top_ = pane_top;
    pane_left_ = pane_left;
}

std::string FramePicture::outgoing(const std::string& sequence) const {
    return tmux_ ? tmux_wrapped(sequence) : sequence;
}

}  // namespace tw
