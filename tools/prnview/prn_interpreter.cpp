// Printer stream interpreter: an Epson-style dot-matrix command set and the part of
// LaserJet PCL that report and chart streams use, in one cursor model (points from the
// top left of the sheet, y the top of the current print line).
#include "prnview/prn_interpreter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tw::prnview {
namespace {

constexpr double PICA = 72.0 / 10.0;         // 10 characters per inch
constexpr double CONDENSED = 72.0 / 17.125;  // 17.1 characters per inch
constexpr double DEFAULT_LINE = 12.0;        // 6 lines per inch
constexpr double PCL_TOP_MARGIN = 36.0;      // LaserJet: 3 lines of 1/6 inch
// Dot-matrix: capitals are the top 7 of the head's 9 dots (1/72 inch apart).
constexpr double HEAD_BASELINE = 7.0;
// LaserJet: the cursor, and so the baseline and the top of raster graphics, is 3/4 of
// the line spacing below the top of the line.
constexpr double PCL_BASELINE = 0.75;
// Dots kept per bitmap row: a little more than a sheet at 600 dots per inch.
constexpr int MAX_ROW_DOTS = 5400;

class Interpreter {
public:
    Interpreter(const uint8_t* data, size_t size) : p_(data), end_(data + size) { reset(); }

    Document run() {
        while (p_ < end_) step();
        if (page_used_) finish_page();
        return std::move(doc_);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    Document doc_;
    Page page_;
    bool page_used_ = false;
    // The print position has run past the bottom of the sheet: the next thing printed
    // goes on a new sheet. A form feed in this state ejects only the full sheet.
    bool past_bottom_ = false;

    double x_ = LEFT_MARGIN, y_ = TOP_MARGIN;
    double top_ = TOP_MARGIN;
    double line_ = DEFAULT_LINE;
    double pitch_ = PICA;
    bool condensed_ = false;
    double base_pitch_ = PICA;
    // LaserJet raster state.
    double raster_dot_ = 72.0 / 75.0;
    bool raster_on_ = false;
    double raster_x_ = LEFT_MARGIN;
    int compression_ = 0;
    // The stream has used LaserJet commands since the last dot-matrix reset.
    bool pcl_ = false;

    double baseline() const { return pcl_ ? PCL_BASELINE * line_ : HEAD_BASELINE; }

    void reset() {
        line_ = DEFAULT_LINE;
        base_pitch_ = PICA;
        condensed_ = false;
        pitch_ = PICA;
        raster_on_ = false;
        compression_ = 0;
    }

    void finish_page() {
        doc_.pages.push_back(std::move(page_));
        page_ = Page{};
        page_used_ = false;
        past_bottom_ = false;
        x_ = LEFT_MARGIN;
        y_ = top_;
    }

    // A cursor move that lands on the sheet again cancels a pending new sheet.
    void back_on_sheet() {
        if (y_ + std::min(line_, DEFAULT_LINE) <= PAGE_HEIGHT + 0.01) past_bottom_ = false;
    }

    // Called before anything is put on the sheet: a position past the bottom starts a
    // new sheet first, keeping the column.
    void make_room() {
        if (!past_bottom_) return;
        double x = x_;
        finish_page();
        x_ = x;
    }

    void form_feed() {
        page_used_ = true;  // a form feed ejects a sheet even when nothing is on it
        finish_page();
    }

    // Moves down; once a line no longer fits, the next thing printed starts a new sheet
    // (so a full sheet followed by a form feed does not leave a blank one).
    void move_down(double amount) {
        y_ += amount;
        if (y_ + std::min(line_, DEFAULT_LINE) > PAGE_HEIGHT + 0.01) past_bottom_ = true;
    }

    int next() { return p_ < end_ ? *p_++ : -1; }

    void put_char(uint8_t c) {
        make_room();
        page_used_ = true;
        if (x_ < PAGE_WIDTH && x_ >= 0) {
            TextRun* run = page_.text.empty() ? nullptr : &page_.text.back();
            if (run && run->y == y_ && run->pitch == pitch_ && run->baseline == baseline() &&
                std::fabs(run->x + run->count * run->pitch - x_) < 0.001) {
                run->utf8 += cp437_utf8(c);
                ++run->count;
            } else {
                TextRun fresh;
                fresh.x = x_;
                fresh.y = y_;
                fresh.pitch = pitch_;
                fresh.baseline = baseline();
                fresh.utf8 = cp437_utf8(c);
                fresh.count = 1;
                page_.text.push_back(std::move(fresh));
            }
        }
        x_ += pitch_;
    }

    void set_condensed(bool on) {
        condensed_ = on;
        pitch_ = on ? CONDENSED : base_pitch_;
    }

    // Adds one block of dots; joins it to the previous block when it continues it
    // directly below with the same geometry (raster rows, touching strips).
    void add_bitmap(Bitmap&& b) {
        if (b.width <= 0 || b.height <= 0) return;
        if (past_bottom_) {
            make_room();
            b.y = y_;
        }
        page_used_ = true;
        if (!page_.images.empty()) {
            Bitmap& last = page_.images.back();
            if (last.x == b.x && last.width == b.width && last.dot_width == b.dot_width &&
                last.dot_height == b.dot_height &&
                std::fabs(last.y + last.height * last.dot_height - b.y) < 0.001) {
                last.dots.insert(last.dots.end(), b.dots.begin(), b.dots.end());
                last.height += b.height;
                return;
            }
        }
        page_.images.push_back(std::move(b));
    }

    // Dot-matrix bit image: `columns` columns of `bytes_per_column` bytes (8 dots each,
    // top dot in the most significant bit of the first byte).
    void bit_image(long columns, int bytes_per_column, double dot_width, double dot_height) {
        long available = static_cast<long>((end_ - p_) / bytes_per_column);
        long taken = std::min(columns, available);
        int kept = static_cast<int>(std::min<long>(taken, MAX_ROW_DOTS));
        Bitmap b;
        b.x = x_;
        b.y = y_;
        b.dot_width = dot_width;
        b.dot_height = dot_height;
        b.width = kept;
        b.height = 8 * bytes_per_column;
        b.dots.assign(static_cast<size_t>(b.width) * b.height, 0);
        for (long col = 0; col < taken; ++col) {
            for (int k = 0; k < bytes_per_column; ++k) {
                uint8_t byte = *p_++;
                if (col >= kept) continue;
                for (int bit = 0; bit < 8; ++bit)
                    if (byte & (0x80 >> bit)) b.dots[static_cast<size_t>(k * 8 + bit) * b.width + col] = 1;
            }
        }
        if (taken < columns) p_ = end_;  // the stream ended inside the image
        bool any = std::find(b.dots.begin(), b.dots.end(), 1) != b.dots.end();
        if (any) add_bitmap(std::move(b));
        else if (kept > 0) page_used_ = true;
        x_ += taken * dot_width;
    }

    void epson_bit_image_mode(int mode, long columns) {
        switch (mode) {
            case 0: bit_image(columns, 1, 72.0 / 60, 1.0); break;
            case 1:
            case 2: bit_image(columns, 1, 72.0 / 120, 1.0); break;
            case 3: bit_image(columns, 1, 72.0 / 240, 1.0); break;
            case 4: bit_image(columns, 1, 72.0 / 80, 1.0); break;
            case 5: bit_image(columns, 1, 72.0 / 72, 1.0); break;
            case 6: bit_image(columns, 1, 72.0 / 90, 1.0); break;
            case 7: bit_image(columns, 1, 72.0 / 144, 1.0); break;
            case 32: bit_image(columns, 3, 72.0 / 60, 0.4); break;
            case 33: bit_image(columns, 3, 72.0 / 120, 0.4); break;
            case 38: bit_image(columns, 3, 72.0 / 90, 0.4); break;
            case 39: bit_image(columns, 3, 72.0 / 180, 0.4); break;
            case 40: bit_image(columns, 3, 72.0 / 360, 0.4); break;
            default: bit_image(columns, 1, 72.0 / 60, 1.0); break;
        }
    }

    // Reads the two count bytes of a bit-image command.
    bool read_count(long& count) {
        int lo = next(), hi = next();
        if (lo < 0 || hi < 0) return false;
        count = lo + 256L * hi;
        return true;
    }

    void step() {
        uint8_t c = *p_++;
        switch (c) {
            case 8: x_ = std::max(LEFT_MARGIN, x_ - pitch_); break;
            case 9: {
                double col = std::floor((x_ - LEFT_MARGIN) / pitch_ + 0.001);
                x_ = LEFT_MARGIN + (std::floor(col / 8) + 1) * 8 * pitch_;
                break;
            }
            case 10:
            case 11: move_down(line_); break;
            case 12: form_feed(); break;
            case 13: x_ = LEFT_MARGIN; break;
            case 14:
            case 20: break;  // double width on and off: shown at normal width
            case 15: set_condensed(true); break;
            case 18: set_condensed(false); break;
            case 27: escape(); break;
            default:
                if (c >= 32 && c != 127) put_char(c);
                break;
        }
    }

    void escape() {
        int c = next();
        if (c < 0) return;
        switch (c) {
            case '@':
                reset();
                pcl_ = false;
                break;
            case 'E':  // LaserJet reset: ejects a sheet that holds anything
                if (page_used_) finish_page();
                reset();
                pcl_ = true;
                top_ = PCL_TOP_MARGIN;
                x_ = LEFT_MARGIN;
                y_ = top_;
                break;
            case '=': move_down(line_ / 2); break;  // LaserJet half line feed
            case '0': line_ = 9.0; break;
            case '1': line_ = 7.0; break;
            case '2': line_ = DEFAULT_LINE; break;
            case '3': {
                int n = next();
                if (n >= 0) line_ = n / 3.0;
                break;
            }
            case 'A': {
                int n = next();
                if (n >= 0) line_ = n;
                break;
            }
            case 'J': {
                int n = next();
                if (n >= 0) move_down(n / 3.0);
                break;
            }
            case 'K':  // ESC K, L, Y and Z: the bit-image modes 0 to 3 of ESC *
            case 'L':
            case 'Y':
            case 'Z': {
                const int mode = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : 3;
                long n;
                if (read_count(n)) epson_bit_image_mode(mode, n);
                break;
            }
            case 'P':
                base_pitch_ = PICA;
                set_condensed(condensed_);
                break;
            case 'M':
                base_pitch_ = 72.0 / 12;
                set_condensed(condensed_);
                break;
            case 'g':
                base_pitch_ = 72.0 / 15;
                set_condensed(condensed_);
                break;
            case '*': {
                if (p_ < end_ && *p_ >= 0x60 && *p_ <= 0x7E) {
                    pcl('*');
                } else {
                    int mode = next();
                    long n;
                    if (mode >= 0 && read_count(n)) epson_bit_image_mode(mode, n);
                }
                break;
            }
            case '&':
            case '(':
            case ')': pcl(c); break;
            // Epson commands with one parameter byte that the view does not show.
            case '-':
            case 'W':
            case 'x':
            case 'l':
            case 'Q':
            case 'N':
            case 'S':
            case 'w':
            case 'k':
            case 'p':
            case 'U':
            case 'R':
            case '!':
            case 't': next(); break;
            case 'C': {  // page length: lines, or 0 and inches
                int n = next();
                if (n == 0) next();
                break;
            }
            default: break;  // two-byte codes without parameters
        }
    }

    // One parameterised LaserJet sequence: ESC, the parameterised character (already
    // read), a group character, then value-parameter pairs; a lower-case parameter
    // letter continues the sequence, an upper-case one ends it.
    void pcl(int family) {
        int group = next();
        if (group < 0) return;
        if (group < 0x60 || group > 0x7E) return;  // not a parameterised sequence
        pcl_ = true;
        for (;;) {
            double value = 0;
            bool negative = false, relative = false;
            int digits = 0;
            int c = next();
            if (c == '+' || c == '-') {
                relative = true;
                negative = c == '-';
                c = next();
            }
            while (c >= '0' && c <= '9') {
                if (digits < 9) value = value * 10 + (c - '0');
                ++digits;
                c = next();
            }
            if (c == '.') {
                double scale = 0.1;
                c = next();
                while (c >= '0' && c <= '9') {
                    value += (c - '0') * scale;
                    scale /= 10;
                    c = next();
                }
            }
            if (c < 0) return;
            if (negative) value = -value;
            bool last = c >= 0x40 && c <= 0x5E;
            int letter = last ? c : c - 0x20;
            if (letter < 0x40 || letter > 0x5E) return;  // not a parameter character
            if (!pcl_command(family, group, letter, value, relative)) return;
            if (last) return;
        }
    }

    // Carries out one LaserJet command; false when it consumed the rest of the sequence.
    bool pcl_command(int family, int group, int letter, double value, bool relative) {
        if (family == '&' && group == 'a') {
            if (letter == 'C') x_ = (relative ? x_ : LEFT_MARGIN) + value * pitch_;
            else if (letter == 'R') y_ = (relative ? y_ : top_) + value * line_;
            else if (letter == 'H') x_ = (relative ? x_ : LEFT_MARGIN) + value / 10;
            else if (letter == 'V') y_ = (relative ? y_ : top_) + value / 10;
            x_ = std::clamp(x_, 0.0, PAGE_WIDTH * 4);
            y_ = std::clamp(y_, 0.0, PAGE_HEIGHT * 4);
            if (letter == 'R' || letter == 'V') back_on_sheet();
        } else if (family == '&' && group == 'l') {
            if (letter == 'D' && value > 0 && value <= 48) line_ = 72.0 / value;
            else if (letter == 'C' && value > 0 && value <= 1000) line_ = value * 72.0 / 48;
            else if (letter == 'E' && value >= 0 && value < 100) {
                top_ = value * line_;
                if (!page_used_) y_ = top_;
            }
        } else if (family == '&' && group == 'k') {
            if (letter == 'H' && value >= 1 && value <= 1200) {
                base_pitch_ = value * 72.0 / 120;
                set_condensed(false);
            } else if (letter == 'S') {
                base_pitch_ = value == 2 ? 72.0 / 16.67 : value == 4 ? 72.0 / 12 : PICA;
                set_condensed(false);
            }
        } else if (family == '(' && group == 's') {
            if (letter == 'H' && value >= 1 && value <= 100) {
                base_pitch_ = 72.0 / value;
                set_condensed(false);
            } else if (letter == 'W') {
                skip(value);  // font header or character data
                return false;
            }
        } else if (family == ')' && group == 's' && letter == 'W') {
            skip(value);
            return false;
        } else if (family == '*' && group == 't' && letter == 'R') {
            if (value >= 1 && value <= 1200) raster_dot_ = 72.0 / value;
        } else if (family == '*' && group == 'r') {
            if (letter == 'A') {
                raster_on_ = true;
                raster_x_ = value >= 1 ? x_ : LEFT_MARGIN;
            } else if (letter == 'B' || letter == 'C') {
                raster_on_ = false;
            }
        } else if (family == '*' && group == 'b') {
            if (letter == 'M') compression_ = static_cast<int>(value);
            else if (letter == 'W') {
                raster_row(value);
                return false;
            } else if (letter == 'Y') {
                move_down(value * raster_dot_);
            }
        } else if (family == '*' && group == 'p') {
            if (letter == 'X') x_ = std::clamp((relative ? x_ : 0.0) + value * 72 / 300, 0.0, PAGE_WIDTH * 4);
            else if (letter == 'Y') {
                y_ = std::clamp((relative ? y_ : 0.0) + value * 72 / 300, 0.0, PAGE_HEIGHT * 4);
                back_on_sheet();
            }
        } else if (family == '*' && group == 'c' && letter == 'W') {
            skip(value);
            return false;
        } else if (family == '&' && group == 'p' && letter == 'X') {
            // transparent print data: the bytes are printed as characters
            long n = static_cast<long>(std::max(0.0, value));
            while (n-- > 0 && p_ < end_) put_char(*p_++);
            return false;
        }
        return true;
    }

    void skip(double count) {
        size_t n = count > 0 ? static_cast<size_t>(std::min(count, 1e15)) : 0;
        p_ += std::min(n, static_cast<size_t>(end_ - p_));
    }

    // One raster row of `count` bytes at the raster position; the cursor moves one dot row
    // down. Without a start command the row starts at the left margin, as the printer does.
    void raster_row(double count) {
        size_t n = count > 0 ? static_cast<size_t>(std::min(count, 1e15)) : 0;
        n = std::min(n, static_cast<size_t>(end_ - p_));
        const uint8_t* row = p_;
        p_ += n;
        if (!raster_on_) {
            raster_on_ = true;
            raster_x_ = LEFT_MARGIN;
        }
        std::vector<uint8_t> bytes;
        if (compression_ == 0) {
            bytes.assign(row, row + n);
        } else if (compression_ == 1) {  // run-length pairs: count - 1, byte
            for (size_t i = 0; i + 1 < n && bytes.size() < MAX_ROW_DOTS / 8; i += 2)
                bytes.insert(bytes.end(), row[i] + 1u, row[i + 1]);
        } else if (compression_ == 2) {  // TIFF packbits
            for (size_t i = 0; i < n && bytes.size() < MAX_ROW_DOTS / 8;) {
                int8_t control = static_cast<int8_t>(row[i++]);
                if (control >= 0) {
                    size_t len = std::min<size_t>(control + 1, n - i);
                    bytes.insert(bytes.end(), row + i, row + i + len);
                    i += len;
                } else if (control != -128 && i < n) {
                    bytes.insert(bytes.end(), static_cast<size_t>(1 - control), row[i++]);
                }
            }
        }
        size_t kept = std::min(bytes.size(), static_cast<size_t>(MAX_ROW_DOTS / 8));
        Bitmap b;
        b.x = raster_x_;
        b.y = y_ + PCL_BASELINE * line_;  // from the cursor down
        b.dot_width = raster_dot_;
        b.dot_height = raster_dot_;
        b.width = static_cast<int>(kept * 8);
        b.height = 1;
        b.dots.assign(b.width, 0);
        for (size_t i = 0; i < kept; ++i)
            for (int bit = 0; bit < 8; ++bit)
                if (bytes[i] & (0x80 >> bit)) b.dots[i * 8 + bit] = 1;
        page_used_ = true;
        add_bitmap(std::move(b));
        move_down(raster_dot_);
    }
};

const char* const CP437_HIGH[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì",      "Ä", "Å", "É", "æ", "Æ",
    "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",      "í", "ó", "ú", "ñ", "Ñ",
    "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│",      "┤", "╡", "╢", "╖", "╕",
    "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞",      "╟", "╚", "╔", "╩", "╦",
    "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘",      "┌", "█", "▄", "▌", "▐",
    "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",      "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

char g_ascii[96][2];
bool g_ascii_ready = false;

}  // namespace

const char* cp437_utf8(uint8_t byte) {
    if (byte >= 128) return CP437_HIGH[byte - 128];
    if (!g_ascii_ready) {
        for (int i = 0; i < 96; ++i) {
            g_ascii[i][0] = static_cast<char>(32 + i);
            g_ascii[i][1] = '\0';
        }
        g_ascii_ready = true;
    }
    if (byte < 32 || byte == 127) return " ";
    return g_ascii[byte - 32];
}

Document interpret(const uint8_t* data, size_t size) { return Interpreter(data, size).run(); }

std::string page_text(const Page& page) {
    // Lines keyed by their position, top to bottom; one cell per character column, so
    // later characters overprint earlier ones as on paper.
    std::map<long, std::vector<std::string>> lines;
    for (const TextRun& run : page.text) {
        std::vector<std::string>& cells = lines[std::lround(run.y * 100)];
        long column = std::lround((run.x - LEFT_MARGIN) / run.pitch);
        if (column < 0) column = 0;
        for (size_t i = 0; i < run.utf8.size();) {
            size_t len = 1;
            while (i + len < run.utf8.size() && (static_cast<unsigned char>(run.utf8[i + len]) & 0xC0) == 0x80)
                ++len;
            if (cells.size() <= static_cast<size_t>(column)) cells.resize(column + 1, " ");
            cells[column++] = run.utf8.substr(i, len);
            i += len;
        }
    }
    std::string out;
    for (auto& [key, cells] : lines) {
        std::string line;
        for (const std::string& cell : cells) line += cell;
        size_t last = line.find_last_not_of(' ');
        out += last == std::string::npos ? std::string() : line.substr(0, last + 1);
        out += '\n';
    }
    return out;
}

}  // namespace tw::prnview
