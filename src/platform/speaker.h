#pragma once
// The virtual PC's speaker: timer channel 2 (ports 42/43) drives it while both gate
// bits of port 61 are set. Each tone started is counted (tests assert refused keys by
// the count) and rung on the terminal bell unless the user silenced it.
#include <cstdint>

namespace tw {

// Port writes, routed here by port_out.
void speaker_port_out(uint16_t port, uint8_t value);
uint8_t speaker_port_in(uint16_t port);

// Tones started since the last reset, and the frequency of the last one (Hz).
int speaker_tone_count();
int speaker_last_frequency();
bool speaker_sounding();
void speaker_reset(bool silent);

// What the back end does when a tone starts (the terminal rings its bell).
using SpeakerHook = void (*)(int frequency);
void speaker_set_hook(SpeakerHook hook);

}  // namespace tw
