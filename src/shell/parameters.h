#pragma once
// The system parameters as the shell needs them: loaded once at start-up (with the
// colour scheme and the holiday table) and read for the hand-over.
#include "shell/handover.h"

namespace tw {

// Installs the calls through which the parameters file reaches the colour scheme, the
// display found at start-up, message 109 and the System Parameters screen.
void install_parameter_hooks(int startup_video_mode);
// Loads the system parameters into the process-wide settings (hooks installed first).
void load_parameters(int startup_video_mode);
// The communication settings derived from them.
CommunicationSettings communication_settings();

}  // namespace tw
