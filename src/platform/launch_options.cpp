// The Linux-level options of the installation's programs and their start-up.
#include "platform/launch_options.h"
#include "platform/worker_pool.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/backend/backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/home_lock.h"
#include "platform/installation.h"
#include "platform/platform.h"
#include "platform/printer_port.h"

namespace fs = std::filesystem;

namespace tw {

namespace {

// An unset variable and an empty one both come out as "", so callers need only one test.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $XDG_DATA_HOME, else ~/.local/share.
fs::path data_home() {
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask; it would otherwise
    // name a different folder for each current directory.
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return xdg;
    const std::string home = environment("HOME");
    // Without HOME the result is relative to the current directory; launch_start makes it
    // absolute.
    return fs::path(home.empty() ? "." : home) / ".local" / "share";
}

// The /proc link names the running binary even when it was found through PATH or a symbolic link.
// argv[0] is only the fallback: a bare program name there would resolve to the current directory.
fs::path executable_folder(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = fs::absolute(argv0, error);
    return self.parent_path();
}

// Exactly NN/NN/NNNN or NN:NN:NN with the numbers in range.
bool parse_three(const std::string& text, char separator, int width3, int (&out)[3]) {
    // Two pairs of digits and two separators make 6, so a date (width3 = 4) has 10 characters and
    // a time (width3 = 2) has 8. Only the form is checked here; launch_start checks the ranges.
    const size_t length = 6 + width3;
    // The length is compared first, which keeps the indexes 2 and 5 inside the text.
    if (text.size() != length || text[2] != separator || text[5] != separator) return false;
    for (size_t i = 0; i < length; ++i) {
        if (i == 2 || i == 5) continue;
        // With nothing but digits left, std::stoi below can neither throw nor accept a sign or a
        // space.
        if (text[i] < '0' || text[i] > '9') return false;
    }
    out[0] = std::stoi(text.substr(0, 2));
    out[1] = std::stoi(text.substr(3, 2));
    out[2] = std::stoi(text.substr(6));
    return true;
}

bool valid_date(int year, int month, int day) {
    static const int LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes LENGTHS.
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // For 02/29/2024 the year divides by 4 and not by 100, so the limit is 28 + 1 and the day
    // passes; in 2023 it stays 28.
    return day <= LENGTHS[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Whether the screen dump can be written where it was asked for: the file when it
// exists, else its folder. Checked at start-up, so a dump that would fail at the end is
// refused before the run instead of going missing without a word.
bool screen_dump_writable(const std::string& path, std::string* problem) {
    std::error_code error;
    // Made absolute so that a bare file name has a parent, the current directory, to test below.
    const fs::path file = fs::absolute(path, error);
    const fs::path target = fs::exists(file, error) ? file : file.parent_path();
    // Comes before the access test, because a writable folder would pass that one and still could
    // not be written as a file.
    if (fs::is_directory(file, error)) {
        *problem = "it is a folder";
        return false;
    }
    if (::access(target.c_str(), W_OK) != 0) {
        *problem = std::strerror(errno);
        return false;
    }
    return true;
}

// Copies the message file of the installation into the home when the home has none.
void install_message_file(const fs::path& install, const fs::path& home) {
    // An existing KLV.MSG is left alone. The test uses the DOS name, so launch_start sets drive C
    // to the home before it calls this.
    if (dos_file_exists("KLV.MSG")) return;
    const fs::path source = installed_message_file(install);
    if (source.empty()) return;
    std::error_code error;
    // The copy may have taken over the mode of the installed file, so the owner is given read and
    // write and everyone else nothing. A failed copy is not reported, and the start goes on
    // without the file.
    if (fs::copy_file(source, home / "KLV.MSG", error))
        fs::permissions(home / "KLV.MSG", fs::perms::owner_read | fs::perms::owner_write, error);
}

// Makes a missing home folder (and the folders above it) with the home itself its owner's
// only (0700). True when the home was made.
bool make_private_folder(const fs::path& home, std::error_code& error) {
    // False means both "already there" and "could not be made". The caller has to look at `error`
    // and at the folder itself to tell them apart.
    if (fs::exists(home, error)) return false;
    const fs::path above = home.parent_path();
    if (!above.empty()) fs::create_directories(above, error);
    if (error) return false;
    // Passing the mode to mkdir makes the folder private from the moment it exists; setting it
    // afterwards would leave a gap. The folders above get the default mode.
    if (::mkdir(home.c_str(), 0700) == 0) return true;
    // EEXIST means something else created the path after the test above. That is no error here;
    // launch_start checks whether it is a folder.
    if (errno != EEXIST) error = std::error_code(errno, std::generic_category());
    return false;
}

}  // namespace

// Fills `o` and returns -1 when the program should go on; any other value is the exit code to end
// with. A value on the command line wins over its TW_ variable, and CLI11 treats an empty variable
// as not set.
int launch_parse(int argc, char** argv, const char* program, const char* description, LaunchOptions& o) {
    CLI::App app{description, program};
    app.set_version_flag("--version", version_line(program));
    app.add_option("arguments", o.dos_arguments, "DOS arguments");
    app.add_option("--home", o.home, "home folder (drive C); default $XDG_DATA_HOME/trendwright")
        ->envname("TW_HOME");
    app.add_option("--backend", o.backend, "terminal, headless or window")
        ->envname("TW_BACKEND")
        ->check(CLI::IsMember({"terminal", "headless", "window"}));
    app.add_option("--keys", o.keys, "headless: key script (e.g. 'R<Down><Enter>')")->envname("TW_KEYS");
    app.add_option("--keys-file", o.keys_file, "headless: file holding the key script")->envname("TW_KEYS_FILE");
    app.add_option("--screen-dump", o.screen_dump, "headless: write the final text screen here")
        ->envname("TW_SCREEN_DUMP");
    std::vector<std::string> adapters;
    // The array ends with a null pointer. Building the list from it keeps the accepted names the
    // same as the platform's.
    for (const char* const* name = PLATFORM_ADAPTER_NAMES; *name; ++name) adapters.emplace_back(*name);
    app.add_option("--adapter", o.adapter, "emulated display")
        ->envname("TW_ADAPTER")
        ->check(CLI::IsMember(adapters));
    app.add_option("--today", o.today, "virtual clock date MM/DD/YYYY")->envname("TW_TODAY");
    app.add_option("--time", o.time, "virtual clock time HH:MM:SS")->envname("TW_TIME");
    app.add_flag("--no-bell", o.no_bell, "silence the speaker")->envname("TW_NO_BELL");
    app.add_flag("--demo", o.demo, "use the demo home ($XDG_DATA_HOME/trendwright-demo, or --home)")
        ->envname("TW_DEMO");
    app.add_option("--printer", o.printer,
                   "printer: spool folder (default PRINT/ in the home), file, device or |command")
        ->envname("TW_PRINTER");
    app.add_flag("--print-pdf", o.print_pdf, "render every print job to PDF as well")->envname("TW_PRINT_PDF");
    app.add_option("--graphics", o.graphics,
                   "pictures in a terminal: auto (default), kitty, sixel, iterm or symbols")
        ->envname("TW_GRAPHICS")
        ->check(CLI::IsMember({"auto", "kitty", "sixel", "iterm", "symbols"}));
    app.add_option("--prices", o.prices,
                   "price notation of this run: fractions or decimal (default: the home's setting)")
        ->envname("TW_PRICES")
        ->check(CLI::IsMember({"fractions", "decimal"}));
    app.add_option("--data-url", o.data_url,
                   "data service address template for this run, in place of the home's data_url")
        ->envname("TW_DATA_URL");
    app.add_option("--jobs", o.jobs,
                   "jobs that rate the securities of the list at once (default: one per processor)")
        ->envname("TW_JOBS")
        ->check(CLI::Range(1, MAX_JOBS));
    // For any other program the flag is not registered, so giving it there is a usage error.
    if (std::string(program) == "trendwright")
        app.add_flag("--check-lists", o.check_lists,
                     "check the security list and the account list, repair them, and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as exceptions with exit code 0; app.exit prints their
        // text and returns that code.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // A command line that cannot be used: what is wrong, and how it is used.
        std::fprintf(stderr, "%s: %s\nUsage: %s [OPTIONS] [DOS arguments...]; %s --help lists the options\n",
                     program, e.what(), program, program);
        return EXIT_USAGE;
    }
    // Not 0, because 0 already means that help or the version was printed and the program is done.
    return -1;
}

// Returns 0 when the platform is running, else the exit code after a message on stderr. The order
// matters: options are checked before the disk is touched, the home exists before it is locked,
// and the lock is held before files are written into it. On the way it fills in the keys and the
// resolved folders in `o`.
int launch_start(LaunchOptions& o, const char* program, const char* argv0) {
    // A window needs a display; without one nothing is started or written.
    std::string no_display;
    if (o.backend == "window" && !window_display_available(&no_display)) {
        std::fprintf(stderr, "%s: %s\n", program, no_display.c_str());
        return EXIT_USAGE;
    }
    // A back end whose module is missing or not of this build ends the start here.
    std::string no_backend;
    if (!platform_backend_ready(o.backend, &no_backend)) {
        std::fprintf(stderr, "%s: %s\n", program, no_backend.c_str());
        return EXIT_USAGE;
    }
    // Without a positive count the setting of the worker pool is left as it is.
    if (o.jobs > 0) set_rating_jobs(o.jobs);
    // The virtual clock.
    if (!o.today.empty()) {
        int d[3];
        // parse_three delivers month, day, year, while valid_date wants the year first:
        // "02/29/2024" gives {2, 29, 2024} and is passed as (2024, 2, 29). `d` is read only after
        // the parse succeeded.
        if (!parse_three(o.today, '/', 4, d) || !valid_date(d[2], d[0], d[1]) || d[2] < 1970 || d[2] > 2069) {
            std::fprintf(stderr, "%s: --today wants MM/DD/YYYY (1970-2069), not '%s'\n", program, o.today.c_str());
            return EXIT_USAGE;
        }
        clock_set_today({d[2], d[0], d[1]});
    }
    if (!o.time.empty()) {
        int t[3];
        // The last time accepted is 23:59:59; 24:00:00 is refused.
        if (!parse_three(o.time, ':', 2, t) || t[0] > 23 || t[1] > 59 || t[2] > 59) {
            std::fprintf(stderr, "%s: --time wants HH:MM:SS, not '%s'\n", program, o.time.c_str());
            return EXIT_USAGE;
        }
        clock_set_time({t[0], t[1], t[2], 0});
    }

    // The key script.
    if (o.keys.empty() && !o.keys_file.empty()) {
        std::ifstream in(o.keys_file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read the key file '%s'\n", program, o.keys_file.c_str());
            return EXIT_USAGE;
        }
        std::ostringstream text;
        text << in.rdbuf();
        o.keys = text.str();
    }

    // The home folder: drive C and the DOS current directory.
    fs::path home = o.home.empty() ? data_home() / (o.demo ? "trendwright-demo" : "trendwright")
                                   : fs::path(o.home);
    // The reason for a failed creation gets its own variable, because later file system calls
    // overwrite `error`.
    std::error_code error, create_error;
    // Normalised so that the comparison with the dump's folder below is between like paths.
    home = fs::absolute(home, error).lexically_normal();

    // The dump is checked before anything is made, unless it is to go into the home that
    // this start creates: then once the home is there.
    std::string problem;
    // With a missing home /h/new, a dump to /h/new/s.txt has to wait. One to /h/new/sub/s.txt does
    // not match; it is checked at once and refused, as its folder does not exist.
    const bool dump_in_new_home = !o.screen_dump.empty() && !fs::exists(home, error) &&
                                  fs::absolute(o.screen_dump, error).lexically_normal().parent_path() == home;
    // Prints its own message and returns true for a refusal; having no dump to write counts as
    // fine.
    const auto dump_refused = [&] {
        if (o.screen_dump.empty() || screen_dump_writable(o.screen_dump, &problem)) return false;
        std::fprintf(stderr, "%s: cannot write the screen dump '%s': %s\n", program, o.screen_dump.c_str(),
                     problem.c_str());
        return true;
    };
    if (!dump_in_new_home && dump_refused()) return EXIT_USAGE;

    if (make_private_folder(home, create_error)) {
        std::fprintf(stderr, "%s: created the home folder '%s'\n", program, home.c_str());
    }
    // This test decides, not the result of make_private_folder, so it also catches a plain file at
    // the home's path.
    if (!fs::is_directory(home, error)) {
        // The reason the folder could not be made, not that it is missing afterwards.
        const std::error_code& why = create_error ? create_error : error;
        // Both codes are clear when the path is an existing file; the message then ends after the
        // path.
        std::fprintf(stderr, "%s: cannot create the home folder '%s'%s%s\n", program, home.c_str(),
                     why ? ": " : "", why ? why.message().c_str() : "");
        return EXIT_USAGE;
    }
    if (dump_in_new_home && dump_refused()) return EXIT_USAGE;
    const fs::path install = executable_folder(argv0);
    // launch_environment passes on this resolved path; `o.home` keeps what the user gave, which
    // may be empty or relative.
    o.home_folder = home.string();
    o.install_folder = install.string();
    dos_set_drive('C', home.string());
    if (!check_home_access(home.string(), o.home_files, &problem)) {
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return EXIT_USAGE;
    }
    // One program at a time in a home: taken before the first write into it.
    HomeLockHolder holder;
    // A home in use has an exit code of its own, so a calling script can tell it from a wrong
    // option.
    switch (home_lock_take(home.string(), program, &holder, &problem)) {
        case HomeLock::taken: break;
        case HomeLock::in_use:
            std::fprintf(stderr, "%s: %s\n", program, home_in_use_text(home.string(), holder).c_str());
            return EXIT_HOME_IN_USE;
        case HomeLock::failed: std::fprintf(stderr, "%s: %s\n", program, problem.c_str()); return EXIT_USAGE;
    }
    dos_set_program_folder(install.string());
    install_message_file(install, home);

    // Only a warning: a printer that cannot be used does not stop the start.
    if (printer_configure(o.printer, o.print_pdf, home.string()) != 0) {
        std::fprintf(stderr, "%s: the printer '%s' cannot be used; print jobs will fail\n", program,
                     o.printer.c_str());
    }

    // The platform is started last, so a start refused by the checks above never reaches
    // platform_start.
    PlatformOptions platform;
    platform.backend = o.backend;
    platform.adapter = o.adapter;
    platform.keys = o.keys;
    platform.screen_dump = o.screen_dump;
    platform.graphics = o.graphics;
    platform.no_bell = o.no_bell;
    std::string reason;
    if (platform_start(platform, &reason) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
        return EXIT_USAGE;
    }
    return 0;
}

// The settings of this run under the variable names that launch_parse reads, so a program started
// with them runs alike. Call it after launch_start, which fills in `home_folder`.
std::vector<std::pair<std::string, std::string>> launch_environment(const LaunchOptions& o) {
    // TW_DEMO is blank because TW_HOME already names the folder that --demo led to. Empty values
    // also override what this process inherited, so a TW_KEYS_FILE from outside is not read again.
    return {
        {"TW_HOME", o.home_folder},
        {"TW_BACKEND", o.backend},
        {"TW_ADAPTER", o.adapter},
        {"TW_KEYS_FILE", ""},
        {"TW_SCREEN_DUMP", o.screen_dump},
        {"TW_TODAY", o.today},
        {"TW_TIME", o.time},
        {"TW_NO_BELL", o.no_bell ? "1" : ""},
        {"TW_DEMO", ""},
        {"TW_PRINTER", o.printer},
        {"TW_PRINT_PDF", o.print_pdf ? "1" : ""},
        {"TW_GRAPHICS", o.graphics},
        {"TW_PRICES", o.prices},
        {"TW_DATA_URL", o.data_url},
        {"TW_JOBS", o.jobs > 0 ? std::to_string(o.jobs) : ""},
    };
}

}  // namespace tw
