#pragma once
// The Linux-level options shared by the programs of the installation (trendwright and
// tele.exe): each option also comes from its TW_* environment variable, so a hand-over
// chain keeps them. Parsing, the virtual clock, the key script, the home folder (drive C),
// the program folder, the printer and the start of the virtual PC.
#include <string>
#include <utility>
#include <vector>

#include "platform/home_access.h"

namespace tw {

struct LaunchOptions {
    std::vector<std::string> dos_arguments;
    std::string home;
    std::string backend = "terminal";
    std::string keys;
    std::string keys_file;
    std::string screen_dump;
    std::string adapter = "vga";
    std::string today;
    std::string time;
    bool no_bell = false;
    bool demo = false;
    std::string printer;
    bool print_pdf = false;
    std::string graphics;
    std::string prices;        // the price notation asked for: "fractions", "decimal" or empty
    bool check_lists = false;  // trendwright: check and repair the lists, no menus
    std::string data_url;      // the data service's address template for this run (tele.exe)
    int jobs = 0;              // the jobs the runs over the security list use; 0: one per processor
    // Files of the home that must be readable and writable when present (checked before
    // anything else is done in the home).
    std::vector<HomeFile> home_files;
    // Set by launch_start.
    std::string home_folder;     // absolute host folder of drive C
    std::string install_folder;  // host folder of the installed programs
};

// The exit code of a command line that cannot be used (an unknown option, a value
// outside its choices), and of a start that cannot go on (bad clock, home, dump).
constexpr int EXIT_USAGE = 2;
// The exit code of a start refused because another program works on the home.
constexpr int EXIT_HOME_IN_USE = 75;

// Parses argv. Returns -1 to go on, else the exit code to end with (help or version
// shown: 0; a bad command line: EXIT_USAGE after a message and a usage line on standard
// error); `program` names the program in messages.
int launch_parse(int argc, char** argv, const char* program, const char* description, LaunchOptions& options);
// Sets the clock, reads the key file, makes the home folder and maps it as drive C, sets
// the program folder, copies the message file into the home, configures the printer and
// starts the platform. The home is locked for this program (home_lock.h) before anything
// is written into it. 0, or the exit code (EXIT_USAGE, EXIT_HOME_IN_USE) after a message
// on stderr.
int launch_start(LaunchOptions& options, const char* program, const char* argv0);
// The TW_* settings the next program of a hand-over needs (TW_KEYS is added at the
// moment of the hand-over from the unread keys).
std::vector<std::pair<std::string, std::string>> launch_environment(const LaunchOptions& options);

}  // namespace tw
