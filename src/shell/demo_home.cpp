// The demo home.
#include "shell/demo_home.h"

#include "platform/dos.h"
#include "shell/parameters.h"
#include "shell/shell.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {
bool g_demo = false;
}

void set_demo_run(bool demo) { g_demo = demo; }
bool demo_run() { return g_demo; }

void prepare_demo_home() {
    if (dos_file_exists(SYSTEM_PARAMETERS_FILE)) return;
    install_parameter_hooks(startup_video_mode);
    SystemParameters params = default_system_parameters();
    save_system_parameters(params);
}

}  // namespace tw
