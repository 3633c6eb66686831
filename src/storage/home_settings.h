#pragma once
// The home's own settings that the old file layouts have no room for (the price notation,
// the data service), kept in the text file "SETTINGS.TXT" of the home (drive C), so the
// data files and "SYSPARMS.IDX" keep their bytes.
//
// The file: one `name = value` a line; blanks around the name and the value are dropped;
// a line that starts with '#' and a line without '=' are kept as they stand but mean
// nothing; a name that comes twice takes its last value. Names are compared as written.
// Saving keeps the lines it does not change, in their order, and adds new names at the end.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

constexpr const char* HOME_SETTINGS_FILE = "SETTINGS.TXT";
// A settings file larger than this is not read (it is no settings file).
constexpr size_t HOME_SETTINGS_MAX_BYTES = 64 * 1024;

struct HomeSettings {
    // The value of `name`, or `fallback` when the file does not set it.
    std::string get(std::string_view name, std::string_view fallback = {}) const;
    bool has(std::string_view name) const;
    // Sets `name` (replacing its value in place, or adding a line at the end).
    void set(std::string_view name, std::string_view value);

    // The file's lines as read (comments and unknown names included), so a save keeps them.
    std::vector<std::string> lines;
};

// Parses the text of a settings file.
HomeSettings parse_home_settings(std::string_view text);
// The text a save writes.
std::string home_settings_text(const HomeSettings& settings);

// Reads the home's settings file. A missing file gives empty settings and true; false when
// the file exists but cannot be read (or is too large), with `settings` empty.
[[nodiscard]] bool load_home_settings(HomeSettings& settings);
// Writes the settings beside the file and puts them in its place in one step (owner-only
// permissions), so a failure leaves the old file whole.
[[nodiscard]] bool save_home_settings(const HomeSettings& settings);

}  // namespace tw
