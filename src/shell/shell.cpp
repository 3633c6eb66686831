// Start-up, main loop and shut-down of the program.
#include "shell/shell.h"

#include "maintenance/price_notation_setting.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "shell/demo_home.h"
#include "shell/dispatch.h"
#include "shell/handover.h"
#include "shell/parameters.h"
#include "storage/comm_log.h"
#include "storage/interrupted_work.h"
#include "storage/keyed_file.h"
#include "storage/security_list.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/fields.h"
#include "tui/market_date_box.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

DayNumber market_date = 0;
int16_t startup_video_mode = -1;

namespace {

// The column of the Market Date box.
constexpr int MARKET_DATE_COLUMN = 60;

// Bar modes of the main loop.
constexpr int BAR_DRAW_ONLY = 0;
constexpr int BAR_INTERACTIVE = 1;
constexpr int BAR_RESUME = 2;

bool is_graphics_mode(int mode) { return mode > 3 && mode != 7; }

// Shown when a list the reports or screens open cannot be read in full (how to repair it).
constexpr int MESSAGE_SECURITY_LIST_DAMAGED = 241;

void tell_security_list_damaged() { show_message(MESSAGE_SECURITY_LIST_DAMAGED); }

// Shown when a print job lost bytes (a full disk, a spool folder that cannot be
// written, a device that refuses output).
constexpr int MESSAGE_PRINT_FAILED = 240;

// After an operation: its print job ends, and its screen is cleared so that nothing of it
// stays around the menus drawn over it. A job that could not be printed whole is reported;
// one printed is said on the prompt row ("Expert Analysis printed to PRINT/..."), and so
// is what the operation's last action did.
void finish_operation(const std::string& what) {
    const bool printing = printer_job_open();
    const bool lost = printer_end_job() != 0;
    const std::string said = take_notice_line();
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    if (lost) {
        show_message(MESSAGE_PRINT_FAILED);
        return;
    }
    const std::string place = printer_last_job_place();
    const std::string line = printing && !place.empty() && !what.empty() ? what + " printed to " + place : said;
    if (!line.empty())
        show_prompt_line(line.substr(0, 80).c_str(), colour_scheme.field_edit.fg, colour_scheme.field_edit.bg);
}

// The last trading day up to today, by the holiday table in force.
DayNumber todays_trading_date() {
    char today[16];
    today_text(today, DATE_LAYOUT_NUMERIC);
    return previous_trading_day_or_same(parse_date_text(today));
}

// The folder that the communications program imports CSV files from: every home has
// one, so a new user sees where the data go.
void make_inbox_folder() {
    if (!dos_directory_exists(INBOX_FOLDER)) dos_make_directory(INBOX_FOLDER);
}

// System Parameters, where the data path is mended, and the communication log live in
// the home; every other operation works on the data folder.
bool needs_data_folder(int number) {
    return number != OPERATION_SYSTEM_PARAMETERS && number != OPERATION_COMM_MESSAGES;
}

// Said on the prompt row, instead of opening the screen, when the data folder cannot be
// read: so the reports do not rate nothing and the screens refuse nothing without a word.
bool data_folder_ready() {
    if (data_folder_readable(system_settings.data_path)) return true;
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    const std::string said = "The data folder " + system_settings.data_path +
                             " cannot be read (see System Parameters).";
    show_prompt_line(said.substr(0, 80).c_str(), colour_scheme.field_edit.fg, colour_scheme.field_edit.bg);
    beep();
    return false;
}

void run_operation(int number, const std::string& what) {
    if (needs_data_folder(number) && !data_folder_ready()) return;
    run_menu_operation(number);
    finish_operation(what);
}

// The text of a menu item, as a result line names it.
std::string item_text(const MenuRecord& menu) {
    if (menu.selection < 0 || static_cast<size_t>(menu.selection) >= menu.items.size()) return "";
    const std::string& text = menu.items[static_cast<size_t>(menu.selection)];
    const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

}  // namespace

MainMenus& shell_menus() {
    static MainMenus menus = main_menus();
    return menus;
}

void shell_start_up(const StartArguments& arguments) {
    // The keyed file manager's field map: each record field to its own place.
    init_keyed_field_map();
    set_damaged_security_list_notice(tell_security_list_damaged);

    // Today's trading date; the holidays are not loaded yet, so only weekends are skipped.
    market_date = todays_trading_date();

    set_message_file_name("KLV.MSG");
    show_message(0);

    int mode = arguments.video_mode(-1);
    detect_display(mode, board_code, colour_display);
    startup_video_mode = static_cast<int16_t>(mode);
    if (is_graphics_mode(mode)) {
        startup_video_mode = static_cast<int16_t>(arguments.video_mode(2));
        set_bios_mode(startup_video_mode);
    }

    make_inbox_folder();
    if (demo_run()) prepare_demo_home();
    // Every price shown or typed from here on follows the notation of the run.
    install_price_notation(start_up_price_notation(arguments.prices));
    load_parameters(startup_video_mode);
    // What a stopped program left half done is finished before anything reads the data.
    for (const std::string& line : finish_interrupted_work(system_settings.data_path)) append_comm_log(line);
    // Settled again over the holidays just loaded, so that the Market Date box, the
    // reports from the menu and the unattended printout after a data update agree.
    market_date = todays_trading_date();
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    shell_menus() = main_menus();
}

void shell_main_loop(const StartArguments& arguments) {
    MainMenus& menus = shell_menus();
    MenuRecord& bar = menus[MENU_BAR];
    MenuArea area;

    int bar_mode = BAR_INTERACTIVE;
    bool preset_pending = false;
    int preset = 0;
    if (arguments.mode() == START_TELE) {
        bar.selection = MENU_TELEPHONE - 1;
        bar_mode = BAR_DRAW_ONLY;
        if (arguments.has(2)) {
            preset_pending = true;
            preset = arguments.number(2, 0);
        }
        const int item = arguments.number(2, -1);
        const std::string status = arguments.text(4);
        if ((item == TELE_COMPLETE_RUN || item == TELE_TIMED_RUN) && !status.empty() && status[0] == '0' &&
            data_folder_ready()) {
            // One print job: the action list continues the job the expert analysis
            // started (it does not initialise the printer again).
            run_menu_operation(OPERATION_UNATTENDED_EXPERT_ANALYSIS);
            run_menu_operation(OPERATION_UNATTENDED_ACTION_LIST);
            finish_operation("Expert Analysis and Action List");
        }
        // A key typed while the update's summary showed, or while the reports printed,
        // was meant for an earlier screen: the menu that opens now does not act on it
        // (an Enter a moment too late would start the update again).
        keyboard_drop_typed();
    }

    for (;;) {
        run_menu(bar_mode, bar, area);
        const int choice = bar.selection;
        if (choice == -1) break;
        if (choice == BAR_MARKET_DATE) {
            FieldSpec field = market_date_field();
            edit_market_date(market_date, MARKET_DATE_COLUMN, field);
            bar_mode = BAR_RESUME;
            continue;
        }
        if (choice == BAR_STOCK_PLOTS) {
            run_operation(OPERATION_STOCK_PLOTS, "");
            bar_mode = BAR_INTERACTIVE;
            continue;
        }

        const int k = choice + 1;
        MenuRecord& pull_down = menus[k];
        for (;;) {
            if (preset_pending) {
                pull_down.selection = static_cast<int16_t>(preset);
                preset_pending = false;
            }
            run_menu(BAR_INTERACTIVE, pull_down, area);
            if (pull_down.selection == -1) {
                pull_down.selection = 0;
                clear_window(0, colour_scheme.screen.fg, colour_scheme.screen.bg, area.top, area.left, area.bottom,
                             area.right + 1, 0);
                bar_mode = BAR_RESUME;
                break;
            }
            const int g = operation_number(k, pull_down.selection);
            if (g >= 30) {
                hand_over(g - 30, startup_video_mode, communication_settings());
            } else {
                run_operation(g, item_text(pull_down));
            }
            run_menu(BAR_DRAW_ONLY, bar, area);
        }
    }
}

void shell_shut_down() {
    show_message(-1);
    show_normal_cursor();
    clear_screen_to_grey();
}

int run_shell(const StartArguments& arguments) {
    shell_start_up(arguments);
    shell_main_loop(arguments);
    shell_shut_down();
    return 0;
}

}  // namespace tw
