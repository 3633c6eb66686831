// Timer channel 2 and the speaker gate of port 61: a tone starts when both gate bits
// are set with a divisor loaded; it is counted and handed to the back end's bell.
#include "platform/speaker.h"

namespace tw {
namespace {

struct SpeakerState {
    uint8_t port61 = 0;
    uint16_t divisor = 0;
    bool low_byte_next = true;
    int tones = 0;
    int last_frequency = 0;
    bool silent = false;
    SpeakerHook hook = nullptr;
};

SpeakerState& state() {
    static SpeakerState s;
    return s;
}

}  // namespace

void speaker_port_out(uint16_t port, uint8_t value) {
    SpeakerState& s = state();
    if (port == 0x43) {
        // Control word for channel 2 with low/high byte access restarts the byte order.
        if ((value & 0xC0) == 0x80) s.low_byte_next = true;
    } else if (port == 0x42) {
        if (s.low_byte_next) s.divisor = static_cast<uint16_t>((s.divisor & 0xFF00) | value);
        else s.divisor = static_cast<uint16_t>((s.divisor & 0x00FF) | (value << 8));
        s.low_byte_next = !s.low_byte_next;
    } else if (port == 0x61) {
        bool was_on = (s.port61 & 0x03) == 0x03;
        s.port61 = value;
        bool on = (value & 0x03) == 0x03;
        if (on && !was_on) {
            uint32_t divisor = s.divisor ? s.divisor : 0x10000;
            s.last_frequency = static_cast<int>(1193180u / divisor);
            ++s.tones;
            if (!s.silent && s.hook) s.hook(s.last_frequency);
        }
    }
}

uint8_t speaker_port_in(uint16_t port) {
    if (port == 0x61) return state().port61;
    return 0xFF;
}

int speaker_tone_count() { return state().tones; }
int speaker_last_frequency() { return state().last_frequency; }
bool speaker_sounding() { return (state().port61 & 0x03) == 0x03; }

void speaker_reset(bool silent) {
    SpeakerState& s = state();
    s.port61 = 0;
    s.divisor = 0;
    s.low_byte_next = true;
    s.tones = 0;
    s.last_frequency = 0;
    s.silent = silent;
}

void speaker_set_hook(SpeakerHook hook) { state().hook = hook; }

}  // namespace tw
