// The data service screen of Other Services.
#include "tele/data_service_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "storage/home_settings.h"
#include "storage/printable_text.h"
#include "tele/data_url.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Shows the saved address template on three lines, lets the user edit it and writes it back to the
// settings. edit_data_service loads the settings, then loops through draw, edit_lines and
// check_data_url until the user leaves or a save is tried. A refused template comes back into the
// lines for correction. The template edited is the one in the settings, while the download figures
// and the template of the environment come from the DataService passed in, which a save does not
// change.
constexpr int FIRST_ROW = 6;

// Blanks the whole prompt row first, so that a shorter message leaves no end of a longer one.
void say(const char* text) {
    const ColourScheme& s = colour_scheme;
    blank_cells(PROMPT_ROW, 0, 80);
    write_at(PROMPT_ROW, 0, s.field_edit.fg, s.field_edit.bg, text);
}

// Repaints the whole screen, so it can be called again after a refused template. current is the
// text for the three lines, which need not be the saved one.
void draw(const DataService& service, const std::string& current) {
    const ColourScheme& s = colour_scheme;
    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(1, 23, 0, 79, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg,
             " Telephone Update ");
    write_at(2, 3, s.field_display.fg, s.field_display.bg, "Data service");
    write_at(4, 3, s.screen.fg, s.screen.bg,
             "Address template ({ticker} {TICKER} {from} {to} {from:%Y%m%d} {key}):");
    for (int i = 0; i < DATA_URL_LINES; ++i) {
        const size_t at = static_cast<size_t>(i) * DATA_URL_LINE_WIDTH;
        const std::string part = at < current.size() ? current.substr(at, DATA_URL_LINE_WIDTH) : "";
        blank_cells(FIRST_ROW + i, 3, DATA_URL_LINE_WIDTH);
        write_at(FIRST_ROW + i, 3, s.field_display.fg, s.field_display.bg,
                 printable_text(part, DATA_URL_LINE_WIDTH).c_str());
    }
    char line[96];
    std::snprintf(line, sizeof line, "Downloads at once: %d    Timeout: %d s", service.fetch.concurrency,
                  service.fetch.timeout_seconds);
    write_at(10, 3, s.screen.fg, s.screen.bg, line);
    const std::string ca = service.fetch.ca_file.empty() ? "the system's certificates" : service.fetch.ca_file;
    write_at(11, 3, s.screen.fg, s.screen.bg, ("CA file: " + printable_text(ca, 64)).c_str());
    write_at(12, 3, s.screen.fg, s.screen.bg, "(data_concurrency, data_timeout and data_ca_file in SETTINGS.TXT)");
    // The lines above go on showing the template of the settings, so the one in force for this run
    // needs its own place.
    if (service.from_environment) {
        write_at(14, 3, s.screen.fg, s.screen.bg, "For this run TW_DATA_URL names the service instead:");
        write_at(15, 3, s.field_display.fg, s.field_display.bg, printable_text(service.url_template, 74).c_str());
    }
    write_at(17, 3, s.screen.fg, s.screen.bg, "Empty: no data service; the update imports the files of INBOX.");
    write_at(18, 3, s.screen.fg, s.screen.bg, "Test a template with Single Security and one ticker.");
}

// Edits the three lines; false after Esc.
bool edit_lines(std::string& text) {
    FieldSpec f[DATA_URL_LINES];
    for (int i = 0; i < DATA_URL_LINES; ++i) {
        f[i].row = static_cast<int16_t>(FIRST_ROW + i);
        f[i].column = 3;
        // One more than the characters of a line, for the closing zero: snprintf below is given
        // this width and writes at most 72 characters.
        f[i].width = DATA_URL_LINE_WIDTH + 1;
        f[i].type = FIELD_ANY;
        // The links stop at the ends: up from the first line and down from the last stay where
        // they are.
        f[i].up_link = static_cast<int16_t>(i > 0 ? i - 1 : 0);
        f[i].next_link = f[i].down_link = static_cast<int16_t>(i < DATA_URL_LINES - 1 ? i + 1 : i);
        f[i].left_link = static_cast<int16_t>(i);
        f[i].prompt = "Type the address; Enter on the last line saves it, ESCape leaves it.";
    }
    // Comes before the texts are put in, and release_fields pairs with it after the loop, for Esc
    // as well as for a save.
    allocate_fields(f, DATA_URL_LINES);
    for (int i = 0; i < DATA_URL_LINES; ++i) {
        const size_t at = static_cast<size_t>(i) * DATA_URL_LINE_WIDTH;
        if (at < text.size())
            std::snprintf(f[i].initial, f[i].width, "%s", text.substr(at, DATA_URL_LINE_WIDTH).c_str());
    }
    int current = 0;
    bool saved = false;
    for (;;) {
        int key = 0;
        const int extended = edit_field(f[current], key);
        // What was typed becomes the field's starting text, so coming back to a line shows the
        // edit and not the old template.
        std::memcpy(f[current].initial, f[current].result, f[current].width);
        // Leaves with saved still false, so the caller's text is not touched.
        if (!extended && key == KEY_ESC) break;
        const int next = next_form_field(f, current, DATA_URL_LINES - 1, extended, key, true);
        // A negative answer ends the form and counts as a save; any other is the index of the line
        // to edit next.
        if (next < 0) {
            saved = true;
            break;
        }
        current = next;
    }
    if (saved) {
        // The lines join without a blank: a template holds none, so a line's trailing
        // blanks are only where the typing stopped.
        text.clear();
        // A line may stop short of its width: "data?s=" on the first and "{ticker}" on the second
        // give "data?s={ticker}".
        for (const FieldSpec& field : f) {
            std::string part = field.result;
            while (!part.empty() && part.back() == ' ') part.pop_back();
            text += part;
        }
    }
    release_fields(f, DATA_URL_LINES);
    return saved;
}

}  // namespace

void edit_data_service(const DataService& service) {
    HomeSettings settings;
    // Without loaded settings there is nothing to change and write back, so the screen only shows
    // the message and ends.
    if (!load_home_settings(settings)) {
        draw(service, "");
        say("SETTINGS.TXT cannot be read; nothing can be changed. Press any key.");
        int code = 0;
        read_key(code);
        return;
    }
    std::string text = settings.get(DATA_URL_SETTING);
    for (;;) {
        draw(service, text);
        // The lines hold 3 * 72 = 216 characters. A template of 217 would lose its end in the
        // fields and be saved cut, so it is not offered for editing.
        if (text.size() > static_cast<size_t>(DATA_URL_LINES * DATA_URL_LINE_WIDTH)) {
            say("The template is longer than these lines: change it in SETTINGS.TXT. Press any key.");
            int code = 0;
            read_key(code);
            return;
        }
        std::string edited = text;
        if (!edit_lines(edited)) return;
        std::string problem;
        if (!edited.empty() && !check_data_url(edited, &problem)) {
            // The refused text becomes the starting point of the next round. The settings are not
            // touched yet, so Esc there still leaves the old template.
            text = edited;
            draw(service, text);
            say(("Not saved: " + printable_text(problem, 56) + ". Press a key.").c_str());
            int code = 0;
            read_key(code);
            continue;
        }
        settings.set(DATA_URL_SETTING, edited);
        // The screen ends after a failed write too; the edit is then not offered again.
        say(save_home_settings(settings) ? "Saved in SETTINGS.TXT. Press any key."
                                         : "SETTINGS.TXT could not be written. Press any key.");
        int code = 0;
        read_key(code);
        return;
    }
}

}  // namespace tw
