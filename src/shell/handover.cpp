// The hand-over to the communications program.
#include "shell/handover.h"

#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/system_parameters.h"
#include "tui/messages.h"

namespace tw {

namespace {

// Checks the communication settings, builds the command text and starts tele.exe in place of this
// program. hand_over() runs these steps in order and passes the credentials through the
// environment, apart from the command text. Variables given to set_handover_environment() wait in
// this static list until then, so they must be set before the hand-over.
std::vector<std::pair<std::string, std::string>>& environment() {
    static std::vector<std::pair<std::string, std::string>> variables;
    return variables;
}

}  // namespace

bool communication_settings_complete(const CommunicationSettings& s, int item) {
    if (s.phone_number.empty()) return false;
    // -1, the default port index, passes; only lower values are refused.
    if (s.port_index < -1) return false;
    if (s.baud_rate < 1) return false;
    if (s.data_path.empty()) return false;
    if (item == TELE_PORTFOLIO) return !s.dow_jones_password.empty();
    return s.hale_account.find_first_not_of(' ') != std::string::npos;
}

std::string handover_command_text(int item, int video_mode, const CommunicationSettings& s) {
    std::string text = "DS";
    text += " " + std::to_string(item);
    text += " " + std::to_string(video_mode);
    text += " ";
    text += static_cast<char>('A' + s.network_code_index);
    text += " " + s.phone_number;
    text += " " + std::to_string(s.port_index);
    text += " " + std::to_string(s.baud_rate);
    text += " " + s.data_path;
    text += " \"";
    text += HANDOVER_CREDENTIALS_PLACEHOLDER;
    text += "\"";
    return text;
}

std::string handover_credentials(int item, const CommunicationSettings& s) {
    return item == TELE_PORTFOLIO ? s.dow_jones_password : s.hale_account;
}

void set_handover_environment(std::vector<std::pair<std::string, std::string>> variables) {
    environment() = std::move(variables);
}

int hand_over(int item, int video_mode, const CommunicationSettings& settings) {
    if (item != TELE_OTHER_SERVICES && !communication_settings_complete(settings, item)) {
        show_message(MESSAGE_TELE_SETTINGS_INCOMPLETE);
        return 0;
    }
    const std::string command = handover_command_text(item, video_mode, settings);
    for (const auto& [name, value] : environment()) dos_set_exec_environment(name, value);
    dos_set_exec_environment("TW_KEYS", platform_remaining_keys());
    dos_set_exec_environment(HANDOVER_CREDENTIALS_VARIABLE, handover_credentials(item, settings));

    show_message(-1);
    platform_suspend();
    dos_exec("tele.exe", {command});
    // Reached only when the start failed. The code is saved before the clean-up calls, so the
    // tests below see the result of dos_exec.
    const int error = dos_last_error();
    dos_clear_exec_environment(HANDOVER_CREDENTIALS_VARIABLE);
    platform_resume();
    // Reopens the message file, which the failure messages below need.
    show_message(0);

    if (error == DOS_FILE_NOT_FOUND) {
        show_message(MESSAGE_TELE_MISSING);
    } else if (error == DOS_NOT_ENOUGH_MEMORY) {
        show_message(MESSAGE_TELE_NO_MEMORY);
    }
    return error;
}

}  // namespace tw
