// The program's entry point: the Linux-level options (each also from the environment,
// so the hand-over chain keeps them), the home folder, the virtual PC, then the shell.
#include <cstdio>
#include <string>
#include <vector>

#include "maintenance/home_files.h"
#include "platform/launch_options.h"
#include "platform/platform.h"
#include "shell/check_lists.h"
#include "shell/command_line.h"
#include "shell/demo_home.h"
#include "shell/handover.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    tw::LaunchOptions options;
    const int parsed = tw::launch_parse(argc, argv, "trendwright",
                                        "Trendwright: a stock-market analysis system for the text terminal.\n"
                                        "DOS arguments: LOGO <video mode> | TELE <item> <video mode> <status>",
                                        options);
    if (parsed >= 0) return parsed;
    options.home_files = tw::home_rewritten_files();
    tw::set_demo_run(options.demo);
    if (options.check_lists) options.backend = "headless";  // a report on stdout, no screen
    if (const int code = tw::launch_start(options, "trendwright", argv[0]); code != 0) return code;
    if (options.check_lists) {
        std::vector<std::string> lines;
        const int code = tw::check_lists_of_home(lines);
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        tw::platform_stop();
        return code;
    }

    // What the next program of a hand-over chain needs to go on in the same setting.
    tw::set_handover_environment(tw::launch_environment(options));

    tw::StartArguments arguments{options.dos_arguments, options.prices};
    const int code = tw::run_shell(arguments);
    tw::platform_stop();
    return code;
}
