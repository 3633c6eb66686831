/*
 * Builds a new list on each call, pairing each file constant with readable wording.
 */
#include "maintenance/home_files.h"

#include "storage/comm_log.h"
#include "storage/system_parameters.h"

namespace tw {

std::vector<HomeFile> home_rewritten_files() {
    return {{SYSTEM_PARAMETERS_FILE, "the parameters file"}, {COMM_LOG_FILE, "the communication log"}};
}

}  // namespace tw
