#pragma once
// The files of the home that the programs rewrite in place, for the start-up check of
// the home (platform/home_access.h): the parameters file and the communication log.
#include <vector>

#include "platform/home_access.h"

namespace tw {

std::vector<HomeFile> home_rewritten_files();

}  // namespace tw
