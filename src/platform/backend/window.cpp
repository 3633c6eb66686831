// Window back end (SDL2): the whole PC screen in a window of its own, as the display
// adapter would show it. The picture comes from the screen raster (text drawn cell by
// cell in the adapter's character set, graphics at their native resolution) and is
// scaled by a whole factor to the window, the 200-line modes doubled in height so the
// screen keeps its shape. Keys go through the terminal's key table: each SDL key is
// given as the byte sequence an xterm sends for it and decoded by the same decoder, so
// both back ends deliver the same BIOS pairs. The close box leaves the program as Esc
// from the menu bar does: Esc keys are fed until the program has ended by its own
// shut-down (or, if it has not within a few seconds, the process ends with code 1). A key
// script (TW_KEYS) is delivered before the keys typed in the window: both go through one
// key feed, the keys of one text event (a paste by the input method) as one burst.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/window/window_keys.h"
#include "platform/display_frame.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/screen_raster.h"
#include "platform/video.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

// The blink of text and cursor: about 1.9 Hz, as the adapters' 16-frame counter.
constexpr auto BLINK_HALF_PERIOD = std::chrono::milliseconds(267);
// During long runs the screen is shown at most this often.
constexpr auto PRESENT_INTERVAL = std::chrono::milliseconds(20);
// After the close box the program has this long to end by its own shut-down.
constexpr auto CLOSE_GRACE = std::chrono::seconds(5);
// ... and while it runs without waiting for a key, it finds an Esc this often.
constexpr auto CLOSE_ESC_INTERVAL = std::chrono::milliseconds(100);
// A tone of the speaker lasts this long.
// The moment after a drop of typed keys in which what arrives is dropped too.
constexpr Uint32 DROP_TYPED_GRACE_MS = 1000;
constexpr int TONE_MS = 120;
constexpr int AUDIO_RATE = 44100;

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0, texture_height = 0, logical_height = 0;
    DisplayChanges changes;
    RasterImage image;
    bool dirty = true;
    bool blink_on = true;
    Clock::time_point blink_since = Clock::now();
    Clock::time_point presented = Clock::time_point{};
    KeyFeed feed;  // the key script, then the keys typed in the window
    bool closing = false;
    Clock::time_point closing_since{}, close_esc_at{};
    // The speaker.
    SDL_AudioDeviceID audio = 0;
    double tone_phase = 0;
    int tone_frequency = 0;
    int tone_samples_left = 0;
};

WindowState& ws() {
    static WindowState s;
    return s;
}

void audio_callback(void*, Uint8* stream, int length) {
    WindowState& s = ws();
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(int16_t));
    for (int i = 0; i < count; ++i) {
        int16_t value = 0;
        if (s.tone_samples_left > 0 && s.tone_frequency > 0) {
            s.tone_phase += static_cast<double>(s.tone_frequency) / AUDIO_RATE;
            if (s.tone_phase >= 1.0) s.tone_phase -= std::floor(s.tone_phase);
            value = s.tone_phase < 0.5 ? 6000 : -6000;  // the speaker's square wave
            --s.tone_samples_left;
        }
        samples[i] = value;
    }
}

void open_audio() {
    WindowState& s = ws();
    if (s.audio != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    s.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.audio != 0) SDL_PauseAudioDevice(s.audio, 0);
}

void bell(int frequency) {
    WindowState& s = ws();
    open_audio();  // a machine without sound stays silent
    if (s.audio == 0) return;
    SDL_LockAudioDevice(s.audio);
    s.tone_frequency = frequency > 0 ? frequency : 880;
    s.tone_samples_left = AUDIO_RATE * TONE_MS / 1000;
    SDL_UnlockAudioDevice(s.audio);
}

bool has_blinking_content(const DisplayFrame& f) {
    if (f.graphics) return false;
    if (f.cursor.visible) return true;
    if (!f.blink) return false;
    for (uint16_t cell : f.cells)
        if (cell & 0x8000) return true;
    return false;
}

// Draws the screen into the window now.
void present_now() {
    WindowState& s = ws();
    if (!s.renderer) return;
    const DisplayFrame& frame = s.changes.take();
    std::string error;
    if (!raster_display(frame, video_adapter(), s.blink_on, s.image, &error)) {
        // Without the character set the text cannot be drawn: say so in the title.
        SDL_SetWindowTitle(s.window, ("Trendwright: " + error).c_str());
        return;
    }
    const int w = s.image.width, h = s.image.height;
    if (!s.texture || w != s.texture_width || h != s.texture_height) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
        s.texture_width = w;
        s.texture_height = h;
    }
    if (s.logical_height != h * s.image.line_scale) {
        s.logical_height = h * s.image.line_scale;
        SDL_RenderSetLogicalSize(s.renderer, w, s.logical_height);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(s.window, &ww, &wh);
        if (ww < w || wh < s.logical_height) SDL_SetWindowSize(s.window, w, s.logical_height);
    }
    if (!s.texture) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < h; ++y)
            raster_row_rgb(s.image, y, static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        SDL_UnlockTexture(s.texture);
    }
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
    s.dirty = false;
    s.presented = Clock::now();
}

void advance_blink() {
    WindowState& s = ws();
    const auto now = Clock::now();
    if (now - s.blink_since < BLINK_HALF_PERIOD) return;
    s.blink_since = now;
    s.blink_on = !s.blink_on;
    if (has_blinking_content(s.changes.current())) s.dirty = true;
}

void present_if_due(bool now) {
    WindowState& s = ws();
    if (s.changes.pending()) s.dirty = true;
    if (!s.dirty) return;
    if (now || Clock::now() - s.presented >= PRESENT_INTERVAL) present_now();
}

void queue_keys(const std::vector<BiosKey>& keys) {
    if (!keys.empty() && !ws().feed.add_burst(keys)) keyboard_refuse();
}

void handle_event(const SDL_Event& e) {
    WindowState& s = ws();
    switch (e.type) {
        case SDL_QUIT:
            if (!s.closing) s.closing_since = Clock::now();
            s.closing = true;
            break;
        case SDL_KEYDOWN: {
            BiosKey key;
            if (window_key(e.key.keysym.sym, e.key.keysym.mod, key)) queue_keys({key});
            break;
        }
        case SDL_TEXTINPUT:
            // Characters come as text, so the keyboard layout is the user's; with Ctrl or
            // Alt held the key event has already given the key.
            if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) == 0) {
                std::vector<BiosKey> keys;
                window_text_keys(e.text.text, keys);
                queue_keys(keys);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                s.dirty = true;
            break;
        default: break;
    }
}

void pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    advance_blink();
}

// After the close box: an Esc whenever the program waits for a key, so it goes up its
// menus and ends as Esc makes it; while it runs (and only looks whether a key is
// waiting) an Esc now and then, so a long run stops too but a loop that empties the
// type-ahead still ends.
void feed_close_esc(bool waiting) {
    WindowState& s = ws();
    if (!s.closing || keyboard_queued() > 0) return;
    const auto now = Clock::now();
    // Code 1, as for a terminal that went away: the program did not end by itself.
    if (now - s.closing_since > CLOSE_GRACE) backend_exit(1);
    if (!waiting && now - s.close_esc_at < CLOSE_ESC_INTERVAL) return;
    s.close_esc_at = now;
    keyboard_push(bios_keys::ESC);
}

void poll() {
    WindowState& s = ws();
    if (!s.window) return;
    pump_events();
    s.feed.push_ahead();
    feed_close_esc(false);
    present_if_due(false);
}

void wait_key() {
    WindowState& s = ws();
    if (!s.window) backend_exit(1);
    poll();
    if (keyboard_queued() > 0) return;
    if (s.feed.push_next()) return;
    for (;;) {
        s.feed.push_ahead();
        if (keyboard_queued() > 0 || s.feed.push_next()) return;
        feed_close_esc(true);
        if (keyboard_queued() > 0) return;
        present_if_due(true);
        const auto until_blink = BLINK_HALF_PERIOD - (Clock::now() - s.blink_since);
        const int wait_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until_blink).count());
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, wait_ms > 1 ? wait_ms : 1)) handle_event(e);
        pump_events();
    }
}

void changed() {
    ws().dirty = true;
    present_if_due(false);
}

void present() { present_if_due(true); }

// SDL's drivers that put nothing on a screen; they serve only when asked for by name.
bool shows_on_a_display(const char* driver) {
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return !name.empty();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

// "DISPLAY=:1" and/or "WAYLAND_DISPLAY=wayland-0", as the environment sets them.
std::string display_names() {
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        if (!names.empty()) names += " or ";
        names += std::string(variable) + "=" + value;
    }
    return names;
}

bool open_window(std::string* error) {
    WindowState& s = ws();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("the window cannot be opened: ") + SDL_GetError();
        return false;
    }
    if (!shows_on_a_display(SDL_GetCurrentVideoDriver())) {
        // A display variable that names no running server leaves SDL its offscreen
        // driver: the program would run unseen, waiting for keys nobody can type.
        if (error) *error = "the window cannot be opened: no desktop display answers at " + display_names();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    s.window = SDL_CreateWindow("Trendwright", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 400,
                                SDL_WINDOW_RESIZABLE);
    if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    if (!s.window || !s.renderer) {
        if (error) *error = std::string("the window cannot be opened: ") + SDL_GetError();
        if (s.window) SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Whole multiples of the picture only, with the aspect kept (bars around it).
    SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
    SDL_StartTextInput();
    s.texture = nullptr;
    s.texture_width = s.texture_height = s.logical_height = 0;
    s.changes.restart();
    s.dirty = true;
    return true;
}

void close_window() {
    WindowState& s = ws();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void suspend() { close_window(); }

void resume() { open_window(nullptr); }

void stop() {
    WindowState& s = ws();
    close_window();
    if (s.audio != 0) SDL_CloseAudioDevice(s.audio);
    s.audio = 0;
    SDL_Quit();
}

// Keys typed in the window and not yet read go, and so do those that arrive in the moment
// after (an Enter typed a moment too late for the screen before); the rest of a key
// script stays, and so do the queued keys while the script still runs (they are its own).
void drop_typed() {
    WindowState& s = ws();
    if (!s.window) return;
    for (const Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < DROP_TYPED_GRACE_MS;) {
        pump_events();
        s.feed.drop_typed();
        SDL_Delay(20);
    }
    pump_events();
    s.feed.drop_typed();
    if (s.feed.used_up()) keyboard_clear();
}

const Backend WINDOW = {poll, wait_key, changed, present, bell, suspend, resume, stop, drop_typed};

}  // namespace

const Backend* open_window_backend(const BackendRequest& request, std::string* error) {
    std::string why;
    if (!window_display_available(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    WindowState& s = ws();
    s.feed.start(request.keys);
    s.closing = false;
    if (!open_window(error)) return nullptr;
    present_now();
    return &WINDOW;
}

}  // namespace tw
