#pragma once
// What the installation knows about itself: its version and where the files it ships
// lie. In a build folder everything sits beside the programs; an installed copy keeps
// the message file in its shared-files folder (see the top-level build file).
#include <filesystem>
#include <string>

namespace tw {

// "1.0.0": one version for every program of the installation.
const char* program_version();
// "<program> <version>", the answer to --version.
std::string version_line(const char* program);
// The message file shipped with the programs in `program_folder`: KLV.MSG beside them
// (a build folder), else in the installation's shared-files folder. Empty when neither
// holds one.
std::filesystem::path installed_message_file(const std::filesystem::path& program_folder);

}  // namespace tw
