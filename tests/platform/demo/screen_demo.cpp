// A small program on the screen layer: draws a double-line box with a title in white on
// blue, a shaded bar and a text with the blink bit, then reads keys and shows each one
// as "flag F code C" on row 12 until Esc; "g" shows a picture in mode 16, "b" adds a
// box to it, "t" returns to text. Arguments: [--adapter NAME] [--ascii] [--no-blink] [--graphics FORM].
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/video.h"
#include "tui/screen.h"

namespace {

void box(int top, int left, int bottom, int right, int fg, int bg) {
    tw::set_cursor(top, left);
    tw::put_cells(1, 0xC9, fg, bg);
    tw::set_cursor(top, left + 1);
    tw::put_cells(right - left - 1, 0xCD, fg, bg);
    tw::set_cursor(top, right);
    tw::put_cells(1, 0xBB, fg, bg);
    for (int r = top + 1; r < bottom; ++r) {
        tw::set_cursor(r, left);
        tw::put_cells(1, 0xBA, fg, bg);
        tw::set_cursor(r, left + 1);
        tw::put_cells(right - left - 1, ' ', fg, bg);
        tw::set_cursor(r, right);
        tw::put_cells(1, 0xBA, fg, bg);
    }
    tw::set_cursor(bottom, left);
    tw::put_cells(1, 0xC8, fg, bg);
    tw::set_cursor(bottom, left + 1);
    tw::put_cells(right - left - 1, 0xCD, fg, bg);
    tw::set_cursor(bottom, right);
    tw::put_cells(1, 0xBC, fg, bg);
}

}  // namespace

int main(int argc, char** argv) {
    tw::PlatformOptions options;
    options.backend = "terminal";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--adapter") && i + 1 < argc) options.adapter = argv[++i];
        else if (!std::strcmp(argv[i], "--ascii")) options.ascii = true;
        else if (!std::strcmp(argv[i], "--no-blink")) options.blink = false;
        else if (!std::strcmp(argv[i], "--graphics") && i + 1 < argc) options.graphics = argv[++i];
    }
    options.no_bell = true;
    std::string error;
    if (tw::platform_start(options, &error) != 0) {
        std::fprintf(stderr, "screen_demo: %s\n", error.c_str());
        return 1;
    }
    int mode = -1;
    tw::detect_display(mode, tw::board_code, tw::colour_display);
    tw::set_bios_mode(mode);
    box(2, 10, 8, 69, 15, 1);
    tw::set_cursor(4, 20);
    tw::put_text("Terminal check", 14, 1);
    tw::set_cursor(6, 20);
    char line[64];
    std::snprintf(line, sizeof line, "board %d colour %d mode %d", tw::board_code, tw::colour_display, mode);
    tw::put_text(line, 15, 1);
    tw::set_cursor(10, 10);
    tw::put_cells(20, 0xB1, 7, 0);
    tw::set_cursor(16, 10);
    tw::put_text("Blinking red", 20, 1);  // attribute 94: blinks, or red on bright blue
    tw::set_cursor(14, 10);
    tw::put_text("Press keys; Esc ends.", 7, 0);
    tw::set_cursor(12, 10);
    for (;;) {
        int code = 0;
        int flag = tw::read_key(code);
        if (flag == 0 && code == tw::KEY_ESC) break;
        if (flag == 0 && code == 'g' && !tw::video_in_graphics_mode()) {
            // A picture: mode 16 with a frame and a filled box in yellow on blue.
            tw::bios_set_mode(16);
            for (int y = 0; y < 350; ++y) tw::video_write_span(y, 0, 639, y < 4 || y > 345 ? 15 : 1);
            for (int y = 100; y < 250; ++y) tw::video_write_span(y, 200, 440, 14);
            continue;
        }
        if (flag == 0 && code == 'b' && tw::video_in_graphics_mode()) {
            for (int y = 260; y < 300; ++y) tw::video_write_span(y, 20, 100, 4);  // a red box
            continue;
        }
        if (flag == 0 && code == 't' && tw::video_in_graphics_mode()) {
            tw::set_bios_mode(3);
            tw::set_cursor(12, 10);
            tw::put_text("text again", 7, 0);
            continue;
        }
        std::snprintf(line, sizeof line, "flag %d code %d.   ", flag, code);
        tw::set_cursor(12, 10);
        tw::put_text(line, 10, 0);
        tw::set_cursor(12, 10);
    }
    tw::set_cursor(12, 10);
    tw::put_text("bye            ", 7, 0);
    tw::platform_stop();
    return 0;
}
