#pragma once
// The hand-over to the communications program "tele.exe": the settings check, the
// command text, and the program replacement with its failure messages.
#include <string>
#include <utility>
#include <vector>

namespace tw {

// Telephone Update items (the hand-over item numbers).
enum TelephoneItem {
    TELE_DATA_BASE = 0,
    TELE_PORTFOLIO = 1,
    TELE_COMPLETE_RUN = 2,
    TELE_TIMED_RUN = 3,
    TELE_RELOAD_UPDATE = 4,
    TELE_SINGLE_SECURITY = 5,
    TELE_OTHER_SERVICES = 6,
};

// Message numbers of the hand-over.
constexpr int MESSAGE_TELE_NO_MEMORY = 100;
constexpr int MESSAGE_TELE_MISSING = 101;
constexpr int MESSAGE_TELE_SETTINGS_INCOMPLETE = 105;

// The communication settings as derived from the system parameters.
struct CommunicationSettings {
    std::string phone_number;
    int port_index = -1;  // 0 for "COM1", 1 for "COM2"; negative when empty
    int baud_rate = 0;
    std::string data_path;       // ends in a backslash
    int network_code_index = 0;  // "A" = 0
    std::string dow_jones_password;
    std::string hale_account;  // user ID, space, password, space, charge code
};

// Whether the settings allow item n (0 to 5; item 6 needs no settings). An account text
// of blanks only (all three parts empty) counts as empty.
bool communication_settings_complete(const CommunicationSettings& settings, int item);
// "DS n mode letter phone port baud path \"$TW_CREDENTIALS\"": the command text with the
// placeholder where the credentials stand; they travel in the environment instead
// (HANDOVER_CREDENTIALS_VARIABLE, system_parameters.h).
std::string handover_command_text(int item, int video_mode, const CommunicationSettings& settings);
// The credentials of item n: the Dow Jones password for Portfolio, else the Hale account.
std::string handover_credentials(int item, const CommunicationSettings& settings);

// Linux-level settings that travel with the hand-over in the environment (TW_HOME, ...);
// the remaining headless keys are added at the moment of the hand-over.
void set_handover_environment(std::vector<std::pair<std::string, std::string>> variables);

// Runs the hand-over of item n: the settings check (message 105 when incomplete), the
// message file closed, the program replaced by "tele.exe". Returns only when nothing was
// started: 0 after the check refused, else the DOS error code of the failed start (2
// shows message 101, 12 message 100); the message file is open again then.
int hand_over(int item, int video_mode, const CommunicationSettings& settings);

}  // namespace tw
