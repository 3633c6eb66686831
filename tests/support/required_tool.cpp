/*
 * Answers whether a tool can be found on the PATH and whether a run may skip tests that lack one.
 */
#include "support/required_tool.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace tw::testing {

bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    // A name with a slash is a path, which a PATH search does not apply to.
    if (name.empty() || name.find('/') != std::string::npos || path == nullptr) return false;
    std::string_view rest = path;
    for (;;) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Empty entries, as in /bin::/usr/bin, are passed over, not taken as the current folder.
        if (!dir.empty()) {
            std::error_code error;
            const std::filesystem::path candidate = std::filesystem::path(dir) / name;
            if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool skipping_allowed() {
    const char* allow = std::getenv("TW_ALLOW_SKIP");
    return allow != nullptr && std::strcmp(allow, "1") == 0;
}

}  // namespace tw::testing
