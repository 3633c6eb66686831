#pragma once
// Opening a back-end module: backend-<name>.so from the folder of the running program
// (the build folder, or the installation's program folder), by its absolute path only.
// No search path and no environment setting can put another file in its place.
#include <filesystem>
#include <string>

#include "platform/backend/backend.h"

namespace tw {

// The file name of back end `name`'s module: "backend-window.so".
std::string backend_module_file(const std::string& name);

// Loads back end `name` from `folder` and returns its opener; nullptr with the reason in
// *error (the module missing, not loadable, or from another build). A module once
// loaded stays loaded for the life of the process.
[[nodiscard]] BackendOpener load_backend_module(const std::filesystem::path& folder, const std::string& name,
                                                std::string* error);

// The folder of the running program, from /proc/self/exe (links resolved); empty with
// the reason in *error when the system does not say.
std::filesystem::path running_program_folder(std::string* error);

}  // namespace tw
