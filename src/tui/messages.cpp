// The message file reader and the message box. The layout of "KLV.MSG" is described in
// messages.h. Every link, count and box coordinate comes from the file, so each is
// checked before it is used: the reader never reads a block twice in one text chain,
// never follows a link outside the file and stops at the first byte that makes no sense.
#include "tui/messages.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/block_file.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

constexpr int DIRECTORY_NEXT_OFFSET = 510;
constexpr int TEXT_START = 2;
// A message has its header and at most 255 display lines (the entry's count is a byte).
constexpr size_t MAX_RECORDS = 256;

std::string file_name = "KLV.MSG";
int file_handle = -1;

void default_fatal_stop(int exit_code) { platform_exit(exit_code); }
FatalStopHandler fatal_handler = default_fatal_stop;

// Reads one whole block; false when the block lies (even partly) past the file's end or
// the read fails.
bool read_whole_block(int handle, long block, uint8_t* buffer) {
    if (block < 1) return false;
    return read_block(handle, block, buffer) == BLOCK_SIZE;
}

// The byte stream of a message's text blocks: skips the link words, follows the chain
// and refuses a link to block 0, to a block outside the file or to a block seen before
// in this chain (a loop).
class TextStream {
public:
    TextStream(int handle, long first_block, long file_blocks)
        : handle_(handle), file_blocks_(file_blocks), seen_(file_blocks + 1, false) {
        ok_ = enter(first_block);
    }

    // The next byte, or -1 when the chain ends or is broken.
    int next() {
        if (!ok_) return -1;
        if (position_ >= BLOCK_SIZE) {
            ok_ = enter(get_u16(block_, 0));
            if (!ok_) return -1;
        }
        return block_[position_++];
    }

private:
    bool enter(long block) {
        if (block < 1 || block > file_blocks_ || seen_[block]) return false;
        seen_[block] = true;
        if (!read_whole_block(handle_, block, block_)) return false;
        position_ = TEXT_START;
        return true;
    }

    int handle_;
    long file_blocks_;
    std::vector<bool> seen_;
    uint8_t block_[BLOCK_SIZE] = {};
    int position_ = BLOCK_SIZE;
    bool ok_ = false;
};

bool valid_kind(int kind) {
    return kind == MESSAGE_KIND_MORE || kind == MESSAGE_KIND_LAST || kind == MESSAGE_KIND_ONLY;
}

// The box must lie on the screen and hold at least one text row and one text column.
bool box_fits_screen(const Message& m) {
    return m.top >= 0 && m.bottom <= 24 && m.left >= 0 && m.right <= 79 && m.bottom - m.top >= 2 &&
           m.right - m.left >= 2 && m.style >= 0 && m.style < FRAME_STYLE_COUNT;
}

// The frame gets the message border pair; its title is drawn in the border foreground
// when that can be told from the border background, else in black or white, whichever
// stands out on it.
int title_foreground(const ColourPair& border) {
    int fg = border.fg & 15;
    int bg = border.bg & 7;
    if ((fg & 7) != bg) return fg;
    return (bg == 0 || bg == 1 || bg == 4 || bg == 5) ? 15 : 0;
}

struct BoxGeometry {
    int first_row, last_row, first_column, last_column, page_height;
};

BoxGeometry geometry_of(const Message& m) {
    BoxGeometry g{};
    g.first_row = m.top + 1;
    g.last_row = m.bottom - 1;
    g.page_height = m.bottom - m.top - 1;
    if (m.right - m.left - 1 > 2) {
        g.first_column = m.left + 2;
        g.last_column = m.right - 2;
    } else {
        g.first_column = m.left + 1;
        g.last_column = m.right - 1;
    }
    return g;
}

// Writes up to page_height lines from `first`, each in full as far as the screen row
// reaches.
void draw_page(const Message& m, const BoxGeometry& g, size_t first) {
    const ColourPair& text = colour_scheme.message_text;
    clear_window(0, text.fg, text.bg, g.first_row, g.first_column, g.last_row, g.last_column, 0);
    for (int row = 0; row < g.page_height && first + row < m.lines.size(); ++row) {
        std::string line = m.lines[first + row];
        size_t room = static_cast<size_t>(80 - g.first_column);
        if (line.size() > room) line.resize(room);
        write_at(g.first_row + row, g.first_column, text.fg, text.bg, line.c_str());
    }
}

void prompt(const char* text) {
    show_prompt_line(text, colour_scheme.message_prompt.fg, colour_scheme.message_prompt.bg);
}

const char PROMPT_ONE_PAGE[] = "Press any key to exit help message.";
// A notice or an error is no help message: its box says so. The message file's headers
// name their kind in front ("Message 202", "Help 80"); any other header keeps the help
// prompt, so a message file of other making reads as before.
const char PROMPT_NOTICE[] = "Press any key to go on.";

bool is_notice(const Message& m) { return m.header.rfind("Message ", 0) == 0; }
const char PROMPT_FIRST[] = "Press PgDn key to go to next page or any other key to exit.";
const char PROMPT_LAST[] = "Press PgUp key to go to previous page or any other key to exit.";
const char PROMPT_MIDDLE[] = "Press PgDn key to go to next page or PgUp to go to previous page.";

// A text longer than its box says so in the bottom frame line, with the key that
// turns the page: " PgDn: more " until the last page, then " PgUp: back ".
void mark_more_pages(const Message& m, bool more_follow) {
    static const char MORE[] = " PgDn: more ";
    static const char BACK[] = " PgUp: back ";
    const int width = static_cast<int>(sizeof MORE) - 1;
    if (m.style == 0 || m.right - m.left - 2 < width + 2) return;
    const ColourPair& border = colour_scheme.message_border;
    write_at(m.bottom, m.right - 2 - width, title_foreground(border), border.bg & 7, more_follow ? MORE : BACK);
}

void run_box(const Message& m) {
    const BoxGeometry g = geometry_of(m);
    const ColourPair& border = colour_scheme.message_border;
    const std::string title = message_title(m);

    int cursor_row = 0, cursor_column = 0;
    get_cursor(cursor_row, cursor_column);
    SavedRegion under_box = save_region(m.top, m.left, m.bottom, m.right);
    SavedRegion under_prompt = save_region(PROMPT_ROW, 0, PROMPT_ROW, 79);

    clear_window(0, 7, 0, m.top, m.left, m.bottom, m.right, 0);
    draw_box(m.top, m.bottom, m.left, m.right, m.style, border.fg, border.bg, title_foreground(border),
             title.c_str());
    draw_page(m, g, 0);

    const size_t count = m.lines.size();
    const size_t h = static_cast<size_t>(g.page_height);
    int code = 0;
    if (count <= h) {
        prompt(is_notice(m) ? PROMPT_NOTICE : PROMPT_ONE_PAGE);
        read_key(code);
    } else {
        const size_t pages = count / h + (count % h ? 1 : 0);
        size_t page = 1;
        size_t first = 0;
        prompt(PROMPT_FIRST);
        mark_more_pages(m, true);
        for (;;) {
            int extended = read_key(code);
            if (extended != 1 || (code != KEY_PGDN && code != KEY_PGUP)) break;
            if (code == KEY_PGDN) {
                if (page == pages) continue;
                first += h;
                if (first >= count) first = count - 1;
                ++page;
                draw_page(m, g, first);
                prompt(page == pages ? PROMPT_LAST : PROMPT_MIDDLE);
                mark_more_pages(m, page < pages);
            } else {
                if (page == 1) continue;
                first = first >= h ? first - h : 0;
                --page;
                draw_page(m, g, first);
                prompt(page == 1 ? PROMPT_FIRST : PROMPT_MIDDLE);
                mark_more_pages(m, page < pages);
            }
        }
    }

    restore_region(under_box);
    restore_region(under_prompt);
    set_cursor(cursor_row, cursor_column);
}

void open_message_file() {
    if (file_handle >= 0) {
        dos_close(file_handle);
        file_handle = -1;
    }
    int handle = dos_open(file_name, DosAccess::read, false);
    if (handle >= 0) {
        file_handle = handle;
        return;
    }
    if (dos_last_error() == DOS_TOO_MANY_OPEN_FILES) {
        prompt("Too many open files.");
        fatal_stop(1);
    }
}

void close_message_file() {
    if (file_handle >= 0) dos_close(file_handle);
    file_handle = -1;
}

}  // namespace

std::string message_title(const Message& message) {
    if (message.header.size() <= static_cast<size_t>(MESSAGE_TITLE_COLUMN)) return "";
    return message.header.substr(MESSAGE_TITLE_COLUMN, MESSAGE_TITLE_WIDTH);
}

int read_message(int handle, int n, Message& message) {
    message = Message{};
    if (handle < 0 || n < 1 || n > 32767) return 0;
    long length = dos_seek_end(handle);
    if (length < BLOCK_SIZE) return 0;
    const long file_blocks = length / BLOCK_SIZE;

    // The directory block that holds the entry; the chain is followed at most n / 63
    // times, so even a looping chain ends.
    uint8_t block[BLOCK_SIZE];
    if (!read_whole_block(handle, 1, block)) return 0;
    const int d = (n - 1) / MESSAGE_ENTRIES_PER_BLOCK;
    const int k = n - MESSAGE_ENTRIES_PER_BLOCK * d;
    for (int i = 0; i < d; ++i) {
        long next = get_u16(block, DIRECTORY_NEXT_OFFSET);
        if (next == 0 || next > file_blocks) return 0;
        if (!read_whole_block(handle, next, block)) return 0;
    }
    const uint8_t* entry = block + 8 * (k - 1);
    const long first_text = get_u16(entry, 0);
    if (first_text == 0) return 0;
    message.line_count = entry[2];
    message.top = entry[3];
    message.bottom = entry[4];
    message.left = entry[5];
    message.right = entry[6];
    message.style = entry[7];

    // The line records up to "~". A broken chain or a byte that is not a record kind
    // ends the reading; the lines read whole so far are kept.
    TextStream stream(handle, first_text, file_blocks);
    std::vector<std::string> records;
    for (;;) {
        int kind = stream.next();
        if (kind == MESSAGE_END) {
            message.complete = true;
            break;
        }
        if (kind < 0 || !valid_kind(kind) || records.size() >= MAX_RECORDS) break;
        int length_byte = stream.next();
        if (length_byte < 0) break;
        std::string text;
        text.reserve(static_cast<size_t>(length_byte));
        bool whole = true;
        for (int i = 0; i < length_byte; ++i) {
            int c = stream.next();
            if (c < 0) {
                whole = false;
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        if (!whole) break;
        records.push_back(std::move(text));
    }
    if (records.empty()) return 0;
    message.header = records.front();
    if (records.size() == 1) {
        message.lines.push_back(records.front());
    } else {
        message.lines.assign(records.begin() + 1, records.end());
    }
    return 1;
}

void set_message_file_name(const std::string& dos_name) { file_name = dos_name; }
const std::string& message_file_name() { return file_name; }
bool message_file_is_open() { return file_handle >= 0; }

void show_message(int n) {
    if (n == 0) {
        open_message_file();
        return;
    }
    if (n == -1) {
        close_message_file();
        return;
    }
    if (n < 0 || file_handle < 0) return;
    Message message;
    if (read_message(file_handle, n, message) != 1) return;
    if (!box_fits_screen(message)) return;
    run_box(message);
}

void set_fatal_stop_handler(FatalStopHandler handler) { fatal_handler = handler ? handler : default_fatal_stop; }

void fatal_stop(int exit_code) { fatal_handler(exit_code); }

}  // namespace tw
