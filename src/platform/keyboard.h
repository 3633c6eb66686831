#pragma once
// The virtual PC's keyboard: the BIOS key queue of (character, scan code) pairs that
// the back end fills, and the keyboard BIOS services (int 16h) the text layer uses.
#include <cstdint>

namespace tw {

// One key as the keyboard BIOS reports it: the character (0 for keys without one) and
// the scan code.
struct BiosKey {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const BiosKey&) const = default;
};

// Places a key at the end of the queue (what the keyboard interrupt does). A full queue
// drops the key and beeps, as the BIOS does. Returns false when dropped.
bool keyboard_push(BiosKey key);
// The beep of a key that cannot be taken (a full queue, a full back-end feed).
void keyboard_refuse();
// Keys in the queue now (no back-end poll).
int keyboard_queued();
// True when the queue is full (the back end holds further keys until there is room).
bool keyboard_full();
void keyboard_clear();
// Drops every key typed and not yet read (the back end's and the queue's); the keys of
// a key script stay. Used where a key typed a moment too late must not act.
void keyboard_drop_typed();

// int 16h AH=01: polls the back end for keys that arrived, then true when a key is
// waiting; the key stays in the queue.
bool bios_key_waiting();
// int 16h AH=01 with the key it reports: true and the next key, which stays in the queue.
bool bios_peek_key(BiosKey& key);
// int 16h AH=00: the next key; when the queue is empty, the back end waits for one
// (a headless run whose script is used up ends the process with exit code 3).
BiosKey bios_read_key();

}  // namespace tw
