// Start-up and shut-down of the virtual PC, the screen dump, and the services the
// shell reads from it.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/headless.h"
#include "platform/backend_modules.h"
#include "platform/display_frame.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace tw {

const char* const PLATFORM_ADAPTER_NAMES[] = {"vga",    "vga-mono", "ega", "ega-mono", "cga",
                                              "cga-bw", "hercules", "mda", nullptr};

namespace {

// Holds the options of the latest start that got past the name and key script checks.
// platform_dump_screen reads dump_attributes from here long after the caller's own copy may be
// gone.
PlatformOptions g_options;
bool g_running = false;
bool g_headless = false;
// Stays true once set, even across platform_stop, so repeated starts register at_exit a single
// time.
bool g_exit_hook = false;

// Looks the back end up at each tone instead of keeping a pointer, so the hook stays valid when a
// restart installs another back end.
void bell_hook(int frequency) { backend_current().bell(frequency); }

void at_exit() { platform_stop(); }

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool is_module_backend(const std::string& name) {
    for (const char* const* m = MODULE_BACKENDS; *m; ++m)
        if (name == *m) return true;
    return false;
}

// The opener of back end `name`: built in, or loaded from its module beside the program.
// nullptr with the reason in *error.
BackendOpener find_backend(const std::string& name, std::string* error) {
    // The built-in table is searched first, so a name present in both tables never loads a module.
    // A null name ends this table, a null pointer the module list.
    for (const BuiltBackend* b = BUILT_BACKENDS; b->name; ++b)
        if (name == b->name) return b->open;
    if (is_module_backend(name)) {
        const auto folder = running_program_folder(error);
        return folder.empty() ? nullptr : load_backend_module(folder, name, error);
    }
    // Leaves *error untouched for a name in neither table; resolve_backend relies on that to tell
    // an unknown name from a module that failed to load.
    return nullptr;
}

std::string built_backend_names() {
    std::string names;
    for (const BuiltBackend* b = BUILT_BACKENDS; b->name; ++b)
        names += (names.empty() ? "" : ", ") + std::string(b->name);
    for (const char* const* m = MODULE_BACKENDS; *m; ++m) names += (names.empty() ? "" : ", ") + std::string(*m);
    return names;
}

// find_backend, with the reason when this build has no back end of that name.
BackendOpener resolve_backend(const std::string& name, std::string* error) {
    // A local string, because the caller's error may be null or still hold older text, and its
    // emptiness decides which message is given.
    std::string not_loaded;
    const BackendOpener open = find_backend(name, &not_loaded);
    if (open) return open;
    if (!not_loaded.empty()) fail(error, not_loaded);
    else if (name == "window")
        fail(error, "the window back end is not part of this build (it needs SDL2; this build has " +
                        built_backend_names() + ")");
    else fail(error, "unknown back end \"" + name + "\" (" + built_backend_names() + ")");
    return nullptr;
}

void exit_hook(int) { platform_stop(); }

}  // namespace

int platform_start(const PlatformOptions& options, std::string* error) {
    // A second start ends the running back end first, even if the new options are then refused.
    if (g_running) platform_stop();
    Adapter adapter{};
    if (!adapter_from_name(options.adapter, adapter)) {
        fail(error, "unknown display adapter \"" + options.adapter +
                        "\" (vga, vga-mono, ega, ega-mono, cga, cga-bw, hercules, mda)");
        return -1;
    }
    BackendRequest request;
    // Other back ends ignore options.keys, so a malformed script does not stop them from starting.
    if ((options.backend == "headless" || options.backend == "window") &&
        parse_key_script(options.keys, request.keys, error) != 0)
        return -1;
    const BackendOpener open = resolve_backend(options.backend, error);
    if (!open) return -1;
    request.screen_dump = options.screen_dump;
    request.dump_attributes = options.dump_attributes;
    request.ascii = options.ascii;
    request.graphics = options.graphics;
    g_options = options;
    video_install(adapter, options.blink);
    keyboard_clear();
    speaker_reset(options.no_bell);
    speaker_set_hook(bell_hook);
    // Opened only after video, keyboard and speaker are reset. If it fails, g_running is still
    // false and a later platform_stop does nothing.
    const Backend* backend = open(request, error);
    if (!backend) return -1;
    g_headless = options.backend == "headless";
    backend_set_exit_hook(exit_hook);
    backend_install(backend);
    g_running = true;
    if (!g_exit_hook) {
        std::atexit(at_exit);
        g_exit_hook = true;
    }
    return 0;
}

bool platform_backend_ready(const std::string& name, std::string* error) {
    return resolve_backend(name, error) != nullptr;
}

// The flag is cleared before the back end is stopped, so a call arriving again through exit_hook
// or at_exit returns at once. stop() has to come before backend_install(nullptr), which replaces
// the back end it is called on.
void platform_stop() {
    if (!g_running) return;
    g_running = false;
    backend_current().stop();
    backend_install(nullptr);
}

void platform_suspend() { backend_current().suspend(); }

void platform_resume() { backend_current().resume(); }

// g_headless keeps its value after a stop, hence the test of g_running as well.
std::string platform_remaining_keys() {
    return g_running && g_headless ? headless_remaining_keys() : std::string();
}

int platform_beep_count() { return speaker_tone_count(); }

std::string platform_screen_text() { return display_text(display_frame()); }

int platform_dump_screen(const std::string& path) { return headless_dump_screen(path, g_options.dump_attributes); }

void platform_present() { backend_current().present(); }

// std::exit runs at_exit too, but by then g_running is false and that second stop has no effect.
void platform_exit(int exit_code) {
    platform_stop();
    std::exit(exit_code);
}

}  // namespace tw
