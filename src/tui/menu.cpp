// The menu engine: layout, drawing, highlight movement, type-ahead and F1 help.
#include "tui/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Counts as empty a text missing from the record, so an items list shorter than item_count still
// gives a layout.
int text_length(const MenuRecord& menu, int index) {
    if (index < 0 || index >= static_cast<int>(menu.items.size())) return 0;
    return static_cast<int>(menu.items[index].size());
}

const char* item_text(const MenuRecord& menu, int index) {
    if (index < 0 || index >= static_cast<int>(menu.items.size())) return "";
    return menu.items[index].c_str();
}

}  // namespace

// Only the first line of each item is measured; further lines don't widen the menu. The item
// positions, the bar and the area all come from the same record fields, so a record changed later
// needs a new layout.
MenuLayout menu_layout(const MenuRecord& menu) {
    MenuLayout layout;
    const int count = std::max<int>(menu.item_count, 0);
    const bool framed = menu.frame_style != 0;
    int maxlen = 0, sumlen = 0;
    for (int i = 0; i < count; ++i) {
        maxlen = std::max(maxlen, text_length(menu, i));
        sumlen += text_length(menu, i);
    }
    layout.item_row.resize(count);
    layout.item_column.resize(count);
    MenuArea& a = layout.area;
    // A vertical list takes one row per item. With row 5, column 10, three items and a longest
    // text of 8, the area is rows 5 to 7 and columns 10 to 17. A frame with row margin 0 and
    // column margin 1 widens it to rows 4 to 8 and columns 8 to 19.
    if (menu.vertical) {
        a.top = menu.row;
        a.bottom = static_cast<int16_t>(std::min(menu.row + count - 1, 24));
        a.left = menu.column;
        a.right = static_cast<int16_t>(std::min(menu.column + maxlen - 1, 79));
        if (framed) {
            a.top = static_cast<int16_t>(std::max(a.top - menu.row_margin - 1, 0));
            a.bottom = static_cast<int16_t>(std::min(a.bottom + menu.row_margin + 1, 24));
            a.left = static_cast<int16_t>(std::max(a.left - menu.column_margin - 1, 0));
            a.right = static_cast<int16_t>(std::min(a.right + menu.column_margin + 1, 79));
        }
        for (int i = 0; i < count; ++i) {
            layout.item_row[i] = menu.row + i;
            layout.item_column[i] = menu.column;
        }
        // The bar covers the column margins but not the frame: in that example it is 10 cells wide
        // and starts one column left of the text, filling columns 9 to 18.
        layout.highlight_width = maxlen + (framed ? 2 * menu.column_margin : 0);
        layout.highlight_offset = framed ? menu.column_margin : 0;
        return layout;
    }

    a.top = menu.row;
    a.bottom = static_cast<int16_t>(menu.row + menu.lines_per_item - 1);
    a.left = 0;
    a.right = 79;
    // Each item but the last is followed by one fixed blank, which the column step below adds back
    // as its + 1.
    sumlen += count - 1;
    if (framed) {
        a.top = static_cast<int16_t>(std::max(a.top - menu.row_margin - 1, 0));
        a.bottom = static_cast<int16_t>(std::min(a.bottom + menu.row_margin + 1, 24));
        sumlen += 2 * menu.column_margin + 2;
    }
    // The width left over is shared evenly between the items; a single item has no gap, and the
    // test keeps the division from dividing by zero.
    const int gap = count > 1 ? (80 - sumlen) / (count - 1) : 0;
    // What the division leaves over goes out one column at a time from the left. Unframed titles
    // of 4, 6 and 5 characters with no margin give sumlen 17, gap 31 and spare 1, so they start at
    // columns 0, 37 and 75 and the last ends at column 79.
    int spare = 80 - ((count - 1) * gap + sumlen);
    for (int i = 0; i < count; ++i) {
        layout.item_row[i] = menu.row;
        if (i == 0) {
            layout.item_column[i] = menu.column_margin + (framed ? 1 : 0);
        } else {
            int column = layout.item_column[i - 1] + gap + text_length(menu, i - 1) + 1;
            if (spare > 0) {
                ++column;
                --spare;
            }
            layout.item_column[i] = column;
        }
    }
    // The bar menu draws no highlight bar; there this width serves only as the type-ahead limit in
    // run_menu.
    layout.highlight_width = maxlen;
    return layout;
}

namespace {

// Holds a reference to the caller's record beside a layout computed once, so the record must
// outlive the run and keep its geometry while it lasts.
struct MenuRun {
    MenuRecord& menu;
    MenuLayout layout;
    int count;

    // Writes every line of item i in the pair.
    void write_item(int i, int fg, int bg) const {
        // Texts are stored line by line, not item by item: with 5 items, the second line of item 2
        // is text 1 * 5 + 2 = 7.
        for (int line = 0; line < menu.lines_per_item; ++line) {
            write_at(layout.item_row[i] + line, layout.item_column[i], fg, bg, item_text(menu, line * count + i));
        }
    }

    // The highlight bar of a vertical menu, blanks in the pair.
    void fill_bar(int i, int fg, int bg) const {
        if (!menu.vertical || layout.highlight_width <= 0) return;
        set_cursor(layout.item_row[i], layout.item_column[i] - layout.highlight_offset);
        put_cells(layout.highlight_width, ' ', fg, bg);
    }

    void show_highlighted(int i) const {
        const ColourPair& h = colour_scheme.highlight;
        // The blanks go first, as they would otherwise wipe out the text.
        fill_bar(i, h.fg, h.bg);
        write_item(i, h.fg, h.bg);
    }

    void show_plain(int i) const {
        const ColourPair& t = colour_scheme.menu_text;
        fill_bar(i, t.fg, t.bg);
        write_item(i, t.fg, t.bg);
    }

    // Leaves every item plain; the caller highlights the current one afterwards.
    void draw_all() const {
        const MenuArea& a = layout.area;
        const ColourPair& t = colour_scheme.menu_text;
        clear_window(0, t.fg, t.bg, a.top, a.left, a.bottom, a.right, 0);
        if (menu.frame_style != 0) {
            const ColourPair& b = colour_scheme.menu_border;
            draw_box(a.top, a.bottom, a.left, a.right, menu.frame_style, b.fg, b.bg, colour_scheme.menu_title_fg,
                     menu.title.c_str());
        }
        for (int i = 0; i < count; ++i) write_item(i, t.fg, t.bg);
    }

    void move_to(int from, int to) const {
        // A negative target means the menu is being left, so the old item keeps its highlight on
        // the screen.
        if (to == from || to < 0) return;
        show_plain(from);
        show_highlighted(to);
    }

    // The first line of item i with its leading blanks dropped, in capitals.
    std::string match_text(int i) const {
        std::string s = item_text(menu, i);
        // A text of blanks alone becomes empty and so matches no typed letter.
        s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
        return ascii_upper(s);
    }

    // Indexes of the items whose text begins with the prefix.
    std::vector<int> matches(const std::string& prefix) const {
        std::vector<int> found;
        // The prefix must already be in capitals, as match_text is; the result is in item order,
        // so its first entry is the topmost or leftmost match.
        for (int i = 0; i < count; ++i) {
            if (match_text(i).starts_with(prefix)) {
                found.push_back(i);
            }
        }
        return found;
    }
};

}  // namespace

int run_menu(int mode, MenuRecord& menu, MenuArea& area) {
    MenuRun run{menu, menu_layout(menu), std::max<int>(menu.item_count, 0)};
    // Set before the empty-menu return, so the caller receives an area in every case.
    area = run.layout.area;
    set_cursor_shape(1, 6, 7);
    if (run.count == 0) {
        menu.selection = -1;
        return -1;
    }
    // A record left at -1 by Esc, or holding an index past the end, starts again at the first
    // item. From here on the selection is a valid index whenever a key is read.
    if (menu.selection < 0 || menu.selection >= run.count) menu.selection = 0;

    if (mode == 0 || mode == 1) run.draw_all();
    run.show_highlighted(menu.selection);
    if (mode == 0) return menu.selection;

    const bool vertical = menu.vertical != 0;
    const int last = run.count - 1;
    std::string prefix;
    bool fresh = true;
    // At least 1, so that a first letter is always tried, even when all texts are empty.
    const int prefix_limit = std::max(run.layout.highlight_width, 1);
    bool chosen = false;  // left with an item selected
    flush_keys();
    for (;;) {
        int code = 0;
        const int extended = read_key(code);
        int sel = menu.selection;
        int next = sel;
        bool leave = false;
        if (extended) {
            // Cursor keys (and the refused extended keys) start the type-ahead over; F1
            // keeps it, so a prefix can be finished after reading the help.
            if (code != KEY_F1) fresh = true;
            switch (code) {
                case KEY_F1:
                    // The help list may be shorter than the item list; F1 then does nothing.
                    // Entries should be positive, since show_message takes 0 and -1 as orders to
                    // open and close its file.
                    if (sel < static_cast<int>(menu.help.size())) show_message(menu.help[sel]);
                    break;
                case KEY_UP:
                    if (!vertical) {
                        beep();
                    } else if (sel == 0) {
                        // Up does not wrap as Down does: from the first item it leaves the menu
                        // with -1, the same result as Esc.
                        next = -1;
                        leave = true;
                    } else {
                        next = sel - 1;
                    }
                    break;
                case KEY_DOWN:
                    if (!vertical) {
                        // In the bar, Down chooses the current title just as Enter does.
                        leave = chosen = true;
                    } else {
                        next = sel == last ? 0 : sel + 1;
                    }
                    break;
                case KEY_LEFT:
                    if (vertical) beep();
                    else next = sel == 0 ? last : sel - 1;
                    break;
                case KEY_RIGHT:
                    if (vertical) beep();
                    else next = sel == last ? 0 : sel + 1;
                    break;
                case KEY_HOME: next = 0; break;
                case KEY_END: next = last; break;
                default: beep(); break;
            }
        } else if (code == KEY_ENTER) {
            leave = chosen = true;
        } else if (code == KEY_ESC) {
            next = -1;
            leave = true;
        } else if (code >= 32 && code <= 126) {
            // The first letter starts a prefix; later ones lengthen it up to the limit.
            const char c = ascii_upper(static_cast<char>(code));
            const std::string typed = fresh ? std::string(1, c) : prefix + c;
            // A prefix over the limit counts as matching nothing. With Save, Search, Send and
            // Quit, Q chooses Quit at once; S moves to Save, E keeps the highlight there with two
            // matches left, and N then chooses Send.
            const std::vector<int> found = static_cast<int>(typed.size()) <= prefix_limit ? run.matches(typed)
                                                                                          : std::vector<int>{};
            // The refused letter is not added: prefix and fresh stay as they were, so typing can
            // go on from the last good prefix.
            if (found.empty()) {
                beep();
            } else if (found.size() == 1) {
                next = found[0];
                leave = chosen = true;
            } else {
                // Several match: the first letter moves to the first of them.
                if (fresh) next = found[0];
                prefix = typed;
                fresh = false;
            }
        } else {
            beep();
        }

        run.move_to(sel, next);
        // Stored after every key, so the next round starts from it. A value of -1 comes only
        // together with leave and is therefore never used as an index.
        menu.selection = static_cast<int16_t>(next);
        if (leave) break;
    }

    // Only the text of the chosen item is rewritten, over the bar already there. A foreground
    // below 16 is raised by 16, so 14 becomes 30, while a higher one is kept so that the step is
    // not added twice. Leaving by Esc or upwards skips this.
    if (chosen && vertical && menu.selection >= 0) {
        const ColourPair& h = colour_scheme.highlight;
        run.write_item(menu.selection, h.fg < 16 ? h.fg + 16 : h.fg, h.bg);
    }
    return menu.selection;
}

}  // namespace tw
