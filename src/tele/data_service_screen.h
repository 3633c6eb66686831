#pragma once
// The data service screen of Other Services: the address template of the home's settings
// shown and edited on three lines, with the download settings beside it and the template
// that TW_DATA_URL sets for this run, when it does.
#include "tele/data_download.h"

namespace tw {

// Lines of the template on the screen, and their width.
constexpr int DATA_URL_LINES = 3;
constexpr int DATA_URL_LINE_WIDTH = 72;

// Runs the screen until Esc or a save. A template that cannot be used is not saved (the
// reason is shown); an empty one saves "no data service".
void edit_data_service(const DataService& service);

}  // namespace tw
