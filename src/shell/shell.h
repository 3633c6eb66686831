#pragma once
// The program shell: start-up, the main menu loop with its dispatch, the hand-over to
// the communications program, and shut-down.
#include <cstdint>

#include "shell/command_line.h"
#include "shell/menu_tree.h"
#include "storage/calendar.h"

namespace tw {

// The folder of the home that the communications program imports CSV files from.
constexpr const char* INBOX_FOLDER = "C:\\INBOX\\";

// The market date of every report and screen: the last trading day up to today at
// start-up (holidays of the parameters file stepped over), changed by the Market Date box.
extern DayNumber market_date;
// The text video mode the program runs in.
extern int16_t startup_video_mode;

// The five menus of the main loop (their selections persist between calls).
MainMenus& shell_menus();

// Start-up (market date, message file, display, parameters), the main loop and the
// shut-down. Returns the exit code (0). The platform must have been started.
int run_shell(const StartArguments& arguments);

// The steps of run_shell, usable on their own.
void shell_start_up(const StartArguments& arguments);
void shell_main_loop(const StartArguments& arguments);
void shell_shut_down();

}  // namespace tw
