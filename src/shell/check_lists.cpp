// The menu-free check and repair of the two lists.
#include "shell/check_lists.h"

#include "storage/interrupted_work.h"
#include "storage/list_repair.h"
#include "storage/system_parameters.h"

namespace tw {

// Loads the home's settings, finishes interrupted work, then checks the lists, gathering report
// lines as it goes; one failure along the way is enough to make the result 1.
int check_lists_of_home(std::vector<std::string>& lines) {
    SystemParameters params;
    // If the parameters cannot be read, the data path already in the settings is used.
    if (read_system_parameters(params) == 0) apply_system_parameters(params);
    const std::string& data_path = system_settings.data_path;
    lines.push_back("Checking the lists in " + data_path);
    int code = 0;
    bool complete = true;
    for (const std::string& line : finish_interrupted_work(data_path, &complete)) lines.push_back(line);
    if (!complete) code = 1;
    for (const ListCheckResult& r : check_and_repair_lists(data_path)) {
        lines.push_back(r.report);
        // A rebuilt list does not count as a failure; it just adds a hint.
        if (r.state == ListCheck::failed) code = 1;
        if (r.state == ListCheck::rebuilt)
            lines.push_back("  Look the list over: a record deleted just before the damage may be back.");
    }
    if (code != 0)
        lines.push_back("A list that could not be repaired is left as it was; keep a copy of the data folder.");
    return code;
}

}  // namespace tw
