// The home's settings file "SETTINGS.TXT": parsing, saving beside and replacing.
#include "storage/home_settings.h"

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/file_replace.h"

namespace tw {

namespace {

// A save fills this file first and then puts it in the place of the settings file.
constexpr const char* HOME_SETTINGS_WORK_FILE = "SETTINGS.NEW";

// Returns a view into the same characters, so the text passed in must outlive the result.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The name and value of a setting line; false for a comment or a line without '='.
bool split_line(std::string_view line, std::string_view& name, std::string_view& value) {
    const std::string_view text = trimmed(line);
    // Tested after trimming, so a '#' behind leading blanks also makes a comment.
    if (text.empty() || text.front() == '#') return false;
    // The first '=' divides the line, so a value may contain more of them: "a = b=c" is a with the
    // value "b=c".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    name = trimmed(text.substr(0, equals));
    value = trimmed(text.substr(equals + 1));
    // A line such as "= 5" has no name and sets nothing. Use name and value only when the result
    // is true.
    return !name.empty();
}

}  // namespace

std::string HomeSettings::get(std::string_view name, std::string_view fallback) const {
    // Searched from the end, so the first match is the last line with that name, the one that
    // counts. A name set to nothing gives an empty string, not the fallback.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::string_view key, value;
        if (split_line(*line, key, value) && key == name) return std::string(value);
    }
    return std::string(fallback);
}

// Also true for a name with an empty value, which get alone cannot tell from a missing one when
// the fallback is empty.
bool HomeSettings::has(std::string_view name) const {
    for (const std::string& line : lines) {
        std::string_view key, value;
        if (split_line(line, key, value) && key == name) return true;
    }
    return false;
}

void HomeSettings::set(std::string_view name, std::string_view value) {
    std::string line = std::string(name) + " = " + std::string(value);
    bool replaced = false;
    // The first line with the name takes the new value and later ones are removed: with a=1, b=2,
    // a=3, setting a to 4 leaves "a = 4", b=2.
    for (auto it = lines.begin(); it != lines.end();) {
        std::string_view key, old_value;
        if (split_line(*it, key, old_value) && key == name) {
            if (replaced) {
                it = lines.erase(it);  // later duplicates would override the new value
                continue;
            }
            *it = line;
            replaced = true;
        }
        ++it;
    }
    if (!replaced) lines.push_back(std::move(line));
}

HomeSettings parse_home_settings(std::string_view text) {
    HomeSettings settings;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        settings.lines.emplace_back(line);
        // A last line without a line break ends here. Going on would remove npos + 1 = 0
        // characters and never finish.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return settings;
}

std::string home_settings_text(const HomeSettings& settings) {
    std::string text;
    for (const std::string& line : settings.lines) {
        text += line;
        // The last line gets a line break too, even if the file read had none there.
        text += '\n';
    }
    return text;
}

bool load_home_settings(HomeSettings& settings) {
    // Cleared first, so a failure below leaves no settings of an earlier load.
    settings = HomeSettings{};
    if (!dos_file_exists(HOME_SETTINGS_FILE)) return true;
    const int handle = dos_open(HOME_SETTINGS_FILE, DosAccess::read);
    if (handle < 0) return false;
    std::string bytes;
    const bool ok = read_to_end(handle, bytes, HOME_SETTINGS_MAX_BYTES);
    // The close stands first in the test so that the handle is closed even when the reading
    // failed.
    if (dos_close(handle) != 0 || !ok) return false;
    settings = parse_home_settings(bytes);
    return true;
}

// Writes just the lines held in memory. After a failed load these are empty and would replace the
// whole file, so save only settings whose load returned true.
bool save_home_settings(const HomeSettings& settings) {
    const std::string text = home_settings_text(settings);
    return write_beside_and_replace(HOME_SETTINGS_WORK_FILE, HOME_SETTINGS_FILE, text, true);
}

}  // namespace tw
