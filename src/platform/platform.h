#pragma once
// Start-up and shut-down of the virtual PC: the emulated display adapter, the back end
// that presents the video state and delivers keys (terminal or headless), the speaker
// setting. The shell calls platform_start once, before the first screen operation, and
// platform_stop at the end (it also runs at process exit).
#include <string>

namespace tw {

struct PlatformOptions {
    std::string backend = "terminal";  // "terminal" or "headless" ("window" comes later)
    std::string adapter = "vga";       // vga, vga-mono, ega, ega-mono, cga, cga-bw, hercules, mda
    std::string keys;                  // headless: the key script (see key_script.h)
    std::string screen_dump;           // headless: file for the final text screen; empty = none
    bool dump_attributes = false;      // headless: also write <screen_dump>.attr (hex attributes)
    std::string graphics;              // terminal graphics: "" or auto, kitty, sixel, iterm, symbols
    bool no_bell = false;              // silence the speaker (no terminal bell)
    bool ascii = false;                // terminal: ASCII glyphs instead of Unicode box drawing
    bool blink = true;                 // attribute bit 7 blinks (true) or brightens the background
};

// Exit code of a headless run whose key script was used up while the program waited
// for another key.
constexpr int EXIT_SCRIPT_EXHAUSTED = 3;

// Names accepted for PlatformOptions::adapter, in order; nullptr-terminated.
extern const char* const PLATFORM_ADAPTER_NAMES[];

// Sets up the emulated adapter (the machine "boots": BIOS data area, video mode, empty
// key queue) and the back end. Returns 0, or -1 with a reason in *error (unknown back
// end or adapter, malformed key script, no terminal). May be called again (tests).
int platform_start(const PlatformOptions& options, std::string* error = nullptr);
// Whether back end `name` can be started: built in, or its module beside the program
// opens (and stays loaded for platform_start). false with the reason in *error. Asked
// before anything is written, so a start without its back end leaves no trace.
[[nodiscard]] bool platform_backend_ready(const std::string& name, std::string* error);
// Writes the headless screen dump, restores the terminal. Safe to call more than once.
void platform_stop();
// Ends the process with the exit code, after platform_stop (the fatal stops).
[[noreturn]] void platform_exit(int exit_code);

// Hands the terminal back before program replacement, and takes it again if the
// replacement failed and the program goes on.
void platform_suspend();
void platform_resume();

// Headless: the keys of the script not yet read, as script text (so the rest of a
// script can travel to the next program of a hand-over chain). Empty otherwise.
std::string platform_remaining_keys();
// Number of tones the speaker started since platform_start (a refused key beeps).
int platform_beep_count();
// The active text page as 25 UTF-8 lines (trailing blanks removed, each ending in '\n').
std::string platform_screen_text();
// Writes the screen dump now (text, and attributes when asked at start-up); 0 or -1.
int platform_dump_screen(const std::string& path);
// Presents the video state now (terminal back end); nothing on headless.
void platform_present();

}  // namespace tw
