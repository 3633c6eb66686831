#pragma once
// The back end behind the virtual PC: it presents the video state and delivers keys.
// One back end is installed at a time; its calling contract:
//   poll()       called by the keyboard BIOS when the program asks whether a key is
//                waiting; moves keys that have arrived into the key queue, may present.
//   wait_key()   called by the keyboard BIOS when the queue is empty and the program
//                waits for a key; returns once the queue holds a key (headless: may end
//                the process with exit code 3 when its script is used up).
//   changed()    called after every change of video memory, cursor or mode; presents
//                at most every few tens of milliseconds.
//   present()    shows the state now.
//   bell(freq)   a tone started.
//   suspend()/resume()  around program replacement; stop() at the end.
//   drop_typed() called where nothing typed so far may act (the menu after a data
//                update): drops the keys typed and not yet read, in the terminal or
//                window and in the key queue, and those typed in the second after (a key
//                meant for the screen before, typed a moment too late); a key script
//                keeps its keys.
// Back ends read the screen through the display seam (platform/display_frame.h) only.
//
// Each back end is one file here and its own library, tw_backend_<name>, which defines
//   const Backend* open_<name>_backend(const BackendRequest&, std::string* error);
// Helpers of a back end go in a folder of its name; the host libraries it needs are
// named in src/CMakeLists.txt (TW_BACKEND_LIBS_<name>). A back end without host
// libraries is built into the programs and listed in BUILT_BACKENDS; one with them is a
// module, backend-<name>.so in the programs' folder, listed in MODULE_BACKENDS and
// opened when it is asked for (platform/backend_modules.h), so that a program loads
// ncursesw, chafa or SDL2 only when it shows its screen through them.
#include <string>
#include <vector>

#include "platform/key_script.h"

namespace tw {

struct Backend {
    void (*poll)();
    void (*wait_key)();
    void (*changed)();
    void (*present)();
    void (*bell)(int frequency);
    void (*suspend)();
    void (*resume)();
    void (*stop)();
    void (*drop_typed)();
};

// What platform_start asks of the back end it opens; each takes what concerns it.
struct BackendRequest {
    std::vector<ScriptKey> keys;   // headless: the key script
    std::string screen_dump;       // headless: the dump written at the end; empty = none
    bool dump_attributes = false;  // headless: also the attributes (<dump>.attr)
    bool ascii = false;            // terminal: ASCII glyphs instead of Unicode
    std::string graphics;          // terminal: graphics protocol ("" or auto, kitty, ...)
};

using BackendOpener = const Backend* (*)(const BackendRequest& request, std::string* error);
struct BuiltBackend {
    const char* name;
    BackendOpener open;
};
// The back ends built into the programs, ended by {nullptr, nullptr}.
extern const BuiltBackend BUILT_BACKENDS[];
// The names of the back ends this build makes as modules, ended by nullptr.
extern const char* const MODULE_BACKENDS[];

// What a back-end module hands the program that opens it: the entry
//   extern "C" const BackendModule* tw_backend_module();
// The module calls the virtual PC of the program that loaded it (keyboard, video, the
// display seam), so a module is used only by the programs of its own build: the
// interface number changes whenever Backend or BackendRequest changes, and the version
// is the program's.
constexpr int BACKEND_MODULE_INTERFACE = 2;  // 2: Backend::drop_typed
struct BackendModule {
    int interface;
    const char* name;
    const char* version;
    BackendOpener open;
};

// The keys a back end holds until the program takes them: the key script (headless, and
// the window before typed keys) and the keys a terminal or a window delivers. Keys
// marked typed-ahead go into the key queue as soon as it has room, the others one at a
// time when the program waits for a key. Keys that arrive together (one read of the
// terminal, one text event of the window, a paste) are added as a burst: the first is
// typed ahead when nothing is held before it, so a long run that looks for a key sees
// it; the rest are given as the program asks for them, as though typed one by one, so
// a menu that empties the type-ahead when it opens does not drop them.
class KeyFeed {
public:
    // The most keys held: beyond it a key is refused (beep), as a full queue refuses it.
    static constexpr size_t MAX_HELD = 65536;

    void start(const std::vector<ScriptKey>& keys) {
        keys_ = keys;
        next_ = 0;
        script_end_ = keys.size();
    }
    // Adds keys that arrived together; `continues` says they go on an earlier burst (a
    // paste split over reads), so none of them is typed ahead. False when some were
    // refused (feed full).
    [[nodiscard]] bool add_burst(const std::vector<BiosKey>& keys, bool continues = false);
    bool used_up() const { return next_ >= keys_.size(); }
    size_t held() const { return keys_.size() - next_; }
    // Drops the typed keys held (added by add_burst); the rest of the key script stays.
    void drop_typed() {
        if (next_ < script_end_) keys_.resize(script_end_);
        else next_ = keys_.size();
    }
    // Queues the typed-ahead keys that come next, while the queue has room.
    void push_ahead();
    // Queues the next key; false when nothing is held.
    bool push_next();
    // Script text of the keys from the `queued` last delivered (still in the queue) on.
    std::string remaining(size_t queued) const {
        return key_script_text(keys_, next_ >= queued ? next_ - queued : 0);
    }

private:
    std::vector<ScriptKey> keys_;
    size_t next_ = 0;
    size_t script_end_ = 0;  // keys_[0, script_end_) came from the script
};

// Ends the process for a back end (a used-up key script, a lost terminal): the hook set
// by the platform shuts it down first.
void backend_set_exit_hook(void (*hook)(int exit_code));
[[noreturn]] void backend_exit(int exit_code);

// Whether the desktop names a display a window can open on (DISPLAY or WAYLAND_DISPLAY
// set); false with the reason in *why. Asked before anything is written, so a window
// run without a display ends without a trace.
[[nodiscard]] bool window_display_available(std::string* why);

// Installs a back end (nullptr: the built-in null back end, which has no keys).
void backend_install(const Backend* backend);
const Backend& backend_current();
// Forwarders used by the video, keyboard and speaker code.
void backend_video_changed();

}  // namespace tw
