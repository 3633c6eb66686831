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
#include <string>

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
};

// Installs a back end (nullptr: the built-in null back end, which has no keys).
void backend_install(const Backend* backend);
const Backend& backend_current();
// Forwarders used by the video, keyboard and speaker code.
void backend_video_changed();

}  // namespace tw
