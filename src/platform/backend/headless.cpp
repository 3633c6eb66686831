// Headless back end. Script keys go into the key queue when the program waits for a
// key, one at a time and in order; a key marked typed ahead goes in as soon as the
// program looks (key_waiting), so long runs that test for Esc see it. When the script
// is used up and the program waits for another key, the screen dump is written and
// the process ends with exit code 3 rather than hanging.
#include "platform/backend/headless.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen_raster.h"
#include "platform/video.h"

namespace tw {
namespace {

KeyFeed g_script;
std::string g_dump;
bool g_dump_attributes = false;

void poll() { g_script.push_ahead(); }

void wait_key() {
    poll();
    if (keyboard_queued() > 0) return;
    if (!g_script.push_next()) backend_exit(EXIT_SCRIPT_EXHAUSTED);
}

void nothing() {}
void no_bell(int) {}

void stop() {
    // A dump asked for and not made is said, never passed over.
    if (!g_dump.empty() && headless_dump_screen(g_dump, g_dump_attributes) != 0)
        std::fprintf(stderr, "screen dump: cannot write '%s'\n", g_dump.c_str());
}

// Nothing is typed on the headless back end: the script's keys all keep their meaning.
const Backend HEADLESS = {poll, wait_key, nothing, nothing, no_bell, nothing, nothing, stop, nothing};

// Writes `text` to `path` (which may be a device such as /dev/stdout).
bool write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

const Backend* open_headless_backend(const BackendRequest& request, std::string*) {
    g_script.start(request.keys);
    g_dump = request.screen_dump;
    g_dump_attributes = request.dump_attributes;
    return &HEADLESS;
}

std::string headless_remaining_keys() {
    // Keys already in the BIOS queue but not read belong to the rest too: the queue
    // would survive a program replacement on the real machine.
    return g_script.remaining(static_cast<size_t>(keyboard_queued()));
}

// The picture of the frame as the adapter shows it (text drawn in its characters).
static bool write_frame_png(const DisplayFrame& frame, const std::string& path) {
    RasterImage image;
    std::string error;
    if (!raster_display(frame, video_adapter(), true, image, &error)) {
        std::fprintf(stderr, "screen dump: %s\n", error.c_str());
        return false;
    }
    return write_raster_png(image, path);
}

int headless_dump_screen(const std::string& path, bool attributes) {
    const DisplayFrame frame = display_frame();
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        return write_frame_png(frame, path) ? 0 : -1;
    bool ok = write_text(path, display_text(frame));
    if (ok && attributes) ok = write_text(path + ".attr", display_attributes(frame));
    // Beside the text dump, a graphics frame's pixels in their colours.
    if (ok && frame.graphics) ok = write_frame_png(frame, path + ".png");
    // A picture left from an earlier run would pass for this screen's.
    if (ok && !frame.graphics) std::remove((path + ".png").c_str());
    return ok ? 0 : -1;
}

}  // namespace tw
