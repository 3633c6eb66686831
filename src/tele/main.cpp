// tele.exe: the communications program of the installation. Started by the hand-over
// with the command text as its one DOS argument, it imports the CSV files of the home's
// INBOX folder for the chosen item, logs every problem in "COMM.ER", and starts
// trendwright again with "TELE", the item, the video mode and the status of the run.
#include <cstdio>
#include <string>

#include "maintenance/home_files.h"
#include "platform/dos.h"
#include "platform/launch_options.h"
#include "platform/platform.h"
#include "storage/calendar.h"
#include "storage/comm_log.h"
#include "storage/home_settings.h"
#include "storage/system_parameters.h"
#include "tele/tele.h"
#include "tui/colours.h"
#include "tui/screen.h"

int main(int argc, char** argv) {
    tw::LaunchOptions options;
    const int parsed = tw::launch_parse(
        argc, argv, "tele.exe",
        "tele.exe: downloads daily prices from the home's data service (data_url in SETTINGS.TXT)\n"
        "and imports them, with the CSV files of the home's INBOX folder.\n"
        "DOS argument: the hand-over command text \"DS item mode network phone port baud path "
        "\\\"$TW_CREDENTIALS\\\"\" (the credentials in TW_CREDENTIALS)",
        options);
    if (parsed >= 0) return parsed;
    options.home_files = tw::home_rewritten_files();
    if (const int code = tw::launch_start(options, "tele.exe", argv[0]); code != 0) return code;

    // The command text arrives as one argument; typed by hand it may come in pieces.
    std::string text;
    for (size_t i = 0; i < options.dos_arguments.size(); ++i) {
        if (i) text += ' ';
        text += options.dos_arguments[i];
    }
    tw::TeleCommand command;
    std::string problem;
    const bool usable = tw::parse_tele_command(text, command, &problem) == 0;
    tw::take_tele_credentials(command);

    int mode = usable ? command.video_mode : -1;
    tw::detect_display(mode, tw::board_code, tw::colour_display);
    if (mode > 3 && mode != 7) {
        mode = 2;
        tw::set_bios_mode(mode);
    }
    tw::colour_scheme = tw::starting_colours(mode, tw::colour_display, tw::board_code);
    tw::SystemParameters params;
    if (tw::read_system_parameters(params) == 0 && params.marker == tw::SYSPARMS_VALID_MARKER) {
        for (int i = 0; i < tw::SYSPARMS_COLOURS; ++i) {
            tw::set_colour_setting(tw::colour_scheme, i, params.colours[i]);
        }
        for (int i = 0; i < tw::HOLIDAY_SLOTS; ++i) tw::holiday_table.day[i] = params.holidays[i];
    }

    // The data service, when the home names one (or TW_DATA_URL does for this run).
    tw::HomeSettings settings;
    const bool settings_read = tw::load_home_settings(settings);
    tw::DataService service = tw::data_service_from(settings, options.data_url);
    if (!settings_read) {
        service.problems.push_back(std::string(tw::HOME_SETTINGS_FILE) +
                                   " cannot be read: its settings are not used");
    }

    tw::TeleResult result;
    if (usable) {
        result = tw::run_tele_item(command, service);
    } else {
        tw::log_tele_run_start(-1);
        tw::append_comm_log("tele.exe: command text not usable (" + problem + ")");
    }

    // Hand back, keeping the Linux-level settings and the unread keys.
    for (const auto& [name, value] : tw::launch_environment(options)) {
        tw::dos_set_exec_environment(name, value);
    }
    tw::dos_set_exec_environment("TW_KEYS", tw::platform_remaining_keys());
    tw::platform_stop();
    const int item = usable ? command.item : 0;
    const int error = tw::restart_main_program(item, usable ? command.video_mode : mode, result.completed);
    std::fprintf(stderr, "tele.exe: cannot start trendwright again (DOS error %d)\n", error);
    return 1;
}
