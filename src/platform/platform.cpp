// Start-up and shut-down of the virtual PC, the screen dump, and the services the
// shell reads from it.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/headless.h"
#include "platform/backend/terminal.h"
#include "platform/cp437.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace tw {

const char* const PLATFORM_ADAPTER_NAMES[] = {"vga", "vga-mono", "ega", "ega-mono", "cga",
                                              "cga-bw", "hercules", "mda", nullptr};

namespace {

PlatformOptions g_options;
bool g_running = false;
bool g_headless = false;
bool g_exit_hook = false;

void bell_hook(int frequency) { backend_current().bell(frequency); }

void at_exit() { platform_stop(); }

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The cell of the active text page at row, column (blank outside the page).
uint16_t text_cell(int row, int column) {
    uint32_t size = 0;
    const uint8_t* memory = video_memory(video_text_segment(), &size);
    int columns = video_text_columns();
    if (!memory || columns == 0 || column >= columns) return 0x0720;
    uint32_t at = video_active_page_offset() + 2u * static_cast<uint32_t>(row * columns + column);
    if (at + 1 >= size) return 0x0720;
    return static_cast<uint16_t>(memory[at] | (memory[at + 1] << 8));
}

int page_columns() {
    int columns = video_text_columns();
    return columns == 0 ? 80 : columns;
}

}  // namespace

int platform_start(const PlatformOptions& options, std::string* error) {
    if (g_running) platform_stop();
    Adapter adapter{};
    if (!adapter_from_name(options.adapter, adapter)) {
        fail(error, "unknown display adapter \"" + options.adapter +
                        "\" (vga, vga-mono, ega, ega-mono, cga, cga-bw, hercules, mda)");
        return -1;
    }
    const Backend* backend = nullptr;
    std::vector<ScriptKey> script;
    if (options.backend == "headless") {
        if (parse_key_script(options.keys, script, error) != 0) return -1;
    } else if (options.backend == "window") {
        fail(error, "the window back end is not part of this build yet (use terminal or headless)");
        return -1;
    } else if (options.backend != "terminal") {
        fail(error, "unknown back end \"" + options.backend + "\" (terminal, headless)");
        return -1;
    }
    g_options = options;
    video_install(adapter, options.blink);
    keyboard_clear();
    speaker_reset(options.no_bell);
    speaker_set_hook(bell_hook);
    if (options.backend == "headless") {
        backend = headless_backend(script);
        g_headless = true;
    } else {
        TerminalOptions t;
        t.ascii = options.ascii;
        t.graphics = options.graphics;
        backend = terminal_backend(t, error);
        if (!backend) return -1;
        g_headless = false;
    }
    backend_install(backend);
    g_running = true;
    if (!g_exit_hook) {
        std::atexit(at_exit);
        g_exit_hook = true;
    }
    return 0;
}

void platform_stop() {
    if (!g_running) return;
    g_running = false;
    if (g_headless && !g_options.screen_dump.empty()) platform_dump_screen(g_options.screen_dump);
    backend_current().stop();
    backend_install(nullptr);
}

void platform_suspend() { backend_current().suspend(); }

void platform_resume() { backend_current().resume(); }

std::string platform_remaining_keys() { return g_running && g_headless ? headless_remaining_keys() : std::string(); }

int platform_beep_count() { return speaker_tone_count(); }

std::string platform_screen_text() {
    std::string out;
    int columns = page_columns();
    for (int r = 0; r < 25; ++r) {
        std::string line;
        size_t kept = 0;
        for (int c = 0; c < columns; ++c) {
            uint8_t ch = static_cast<uint8_t>(text_cell(r, c) & 0xFF);
            append_utf8(line, cp437_to_unicode(ch));
            if (ch != 0x20 && ch != 0x00) kept = line.size();
        }
        line.resize(kept);
        out += line;
        out += '\n';
    }
    return out;
}

int platform_dump_screen(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    std::string text = platform_screen_text();
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok && g_options.dump_attributes) {
        std::string attrs;
        static const char HEX[] = "0123456789ABCDEF";
        int columns = page_columns();
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < columns; ++c) {
                uint8_t a = static_cast<uint8_t>(text_cell(r, c) >> 8);
                attrs += HEX[a >> 4];
                attrs += HEX[a & 15];
            }
            attrs += '\n';
        }
        std::FILE* g = std::fopen((path + ".attr").c_str(), "wb");
        if (!g) return -1;
        ok = std::fwrite(attrs.data(), 1, attrs.size(), g) == attrs.size();
        ok = std::fclose(g) == 0 && ok;
    }
    return ok ? 0 : -1;
}

void platform_present() { backend_current().present(); }

void platform_exit(int exit_code) {
    platform_stop();
    std::exit(exit_code);
}

}  // namespace tw
