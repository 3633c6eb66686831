// The system parameters of the shell: the hooks through which the parameters file
// reaches the text interface, the load at start-up, and the communication settings.
#include "shell/parameters.h"

#include "shell/dispatch.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

int16_t hook_video_mode = 3;

// A display that shows no colours (a monochrome adapter, a black/white text mode)
// renders the pairs of a colour set alike, so that the selection could not be seen:
// there the program keeps the black/white starting set while it runs, and the colours of
// the file stay as they are for the colour display they were made on.
bool display_shows_colours() { return hook_video_mode == 3 && colour_display == 1; }

void apply_colours(const int16_t* colours) {
    if (!display_shows_colours()) return;
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) set_colour_setting(colour_scheme, i, colours[i]);
}

void starting_colour_words(int16_t* colours) {
    const ColourScheme start = starting_colours(hook_video_mode, colour_display, board_code);
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) colours[i] = colour_setting(start, i);
}

const char* board_type() {
    switch (board_code) {
        case BOARD_HERCULES: return "HER";
        case BOARD_CGA: return "CGA";
        case BOARD_EGA: return "EGA";
        case BOARD_VGA: return "VGA";
        default: return "";
    }
}

void outdated_holidays() {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    show_message(SYSPARMS_OUTDATED_HOLIDAYS_MESSAGE);
}

void open_system_parameters_screen() { run_menu_operation(OPERATION_SYSTEM_PARAMETERS); }

}  // namespace

void install_parameter_hooks(int startup_video_mode) {
    hook_video_mode = static_cast<int16_t>(startup_video_mode);
    SystemParametersHooks hooks;
    hooks.apply_colours = apply_colours;
    hooks.starting_colours = starting_colour_words;
    hooks.board_type = board_type;
    hooks.outdated_holidays = outdated_holidays;
    hooks.open_screen = open_system_parameters_screen;
    set_system_parameters_hooks(hooks);
}

void load_parameters(int startup_video_mode) {
    install_parameter_hooks(startup_video_mode);
    // The starting set stays in force when no file can be read or written.
    colour_scheme = starting_colours(startup_video_mode, colour_display, board_code);
    load_system_parameters();
}

CommunicationSettings communication_settings() {
    CommunicationSettings s;
    s.phone_number = system_settings.phone;
    s.port_index = system_settings.comm_port_index;
    s.baud_rate = system_settings.baud_rate;
    s.data_path = system_settings.data_path;
    s.network_code_index = system_settings.network_code_index;
    s.dow_jones_password = system_settings.dow_jones_password;
    s.hale_account = system_settings.hale_account;
    return s;
}

}  // namespace tw
