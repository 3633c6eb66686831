// Back-end modules: opened with dlopen by absolute path, checked to be of this build.
#include "platform/backend_modules.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <system_error>

#include "platform/installation.h"

namespace fs = std::filesystem;

namespace tw {

namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The modules loaded so far, by path: each is opened once.
std::map<std::string, BackendOpener>& loaded() {
    static std::map<std::string, BackendOpener> modules;
    return modules;
}

}  // namespace

std::string backend_module_file(const std::string& name) { return "backend-" + name + ".so"; }

fs::path running_program_folder(std::string* error) {
    std::error_code why;
    const fs::path self = fs::read_symlink("/proc/self/exe", why);
    if (why || !self.is_absolute()) {
        fail(error, "the program's own folder is not known (/proc/self/exe: " +
                        (why ? why.message() : std::string("not an absolute path")) + ")");
        return {};
    }
    return self.parent_path();
}

BackendOpener load_backend_module(const fs::path& folder, const std::string& name, std::string* error) {
    const fs::path path = folder / backend_module_file(name);
    const std::string text = path.string();
    if (!path.is_absolute()) {
        fail(error, "the " + name + " back end's module path is not absolute: " + text);
        return nullptr;
    }
    if (auto it = loaded().find(text); it != loaded().end()) return it->second;
    std::error_code why;
    if (!fs::is_regular_file(path, why)) {
        fail(error, "the " + name + " back end is not installed beside the program (" + text + " is missing)");
        return nullptr;
    }
    // RTLD_NOW: a module that needs something this program lacks fails here, with the
    // name of what is missing, instead of at its first call.
    void* handle = dlopen(text.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        fail(error, "the " + name + " back end cannot be loaded: " + (reason ? reason : text));
        return nullptr;
    }
    using Entry = const BackendModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "tw_backend_module"));
    const BackendModule* module = entry ? entry() : nullptr;
    const bool ours = module && module->interface == BACKEND_MODULE_INTERFACE && module->name &&
                      name == module->name && module->version &&
                      std::strcmp(module->version, program_version()) == 0 && module->open;
    if (!ours) {
        dlclose(handle);
        fail(error, "the " + name + " back end in " + text + " belongs to another build of the program");
        return nullptr;
    }
    loaded()[text] = module->open;
    return module->open;
}

}  // namespace tw
