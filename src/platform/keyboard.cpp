// The keyboard BIOS: a queue of (character, scan code) pairs, filled by the back end.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend/backend.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace tw {
namespace {

// The BIOS type-ahead buffer holds 15 keys; the back ends keep anything beyond that
// until there is room, so nothing typed is lost.
constexpr size_t QUEUE_CAPACITY = 15;

std::deque<BiosKey>& queue() {
    static std::deque<BiosKey> q;
    return q;
}

}  // namespace

void keyboard_refuse() {
    port_out(0x61, static_cast<uint8_t>(port_in(0x61) | 0x03));
    port_out(0x61, static_cast<uint8_t>(port_in(0x61) & ~0x03));
}

bool keyboard_push(BiosKey key) {
    if (queue().size() >= QUEUE_CAPACITY) {
        // A full buffer: the BIOS beeps and drops the key.
        keyboard_refuse();
        return false;
    }
    queue().push_back(key);
    return true;
}

int keyboard_queued() { return static_cast<int>(queue().size()); }

bool keyboard_full() { return queue().size() >= QUEUE_CAPACITY; }

void keyboard_clear() { queue().clear(); }

void keyboard_drop_typed() { backend_current().drop_typed(); }

bool bios_key_waiting() {
    backend_current().poll();
    return !queue().empty();
}

bool bios_peek_key(BiosKey& key) {
    if (!bios_key_waiting()) return false;
    key = queue().front();
    return true;
}

BiosKey bios_read_key() {
    if (queue().empty()) backend_current().poll();
    while (queue().empty()) backend_current().wait_key();
    BiosKey key = queue().front();
    queue().pop_front();
    return key;
}

}  // namespace tw
