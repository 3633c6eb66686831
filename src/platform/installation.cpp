/*
 * Reports the version fixed at build time and finds the message file by testing two places in
 * order, the program folder first; a lookup error counts as absent, so the search simply moves on.
 */
#include "platform/installation.h"

#include <system_error>

#include "tw_build_info.h"

namespace tw {

const char* program_version() { return TW_VERSION; }

std::string version_line(const char* program) { return std::string(program) + " " + TW_VERSION; }

std::filesystem::path installed_message_file(const std::filesystem::path& program_folder) {
    std::error_code error;
    for (const std::filesystem::path& candidate :
         {program_folder / "KLV.MSG", program_folder / TW_DATA_FROM_PROGRAMS / "KLV.MSG"}) {
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal();
    }
    return {};
}

}  // namespace tw
