// Work notes of the data path.
#include "storage/work_note.h"

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/file_replace.h"
#include "storage/security_list.h"

namespace tw {

namespace {

// The last line of every note: a note without it was cut short.
constexpr const char* END_LINE = "end";

// Refuses codes 0 to 31 and 127, so a line break cannot split a value over two lines of the note.
// The loop reads unsigned chars, so bytes from 128 up pass; an empty string passes too.
bool printable_line(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return false;
    return true;
}

}  // namespace

NotedRemoval remove_with_note(const std::string& data_path, const std::string& name, const WorkNote& note,
                              const std::function<bool()>& remove_record,
                              const std::function<bool()>& remove_files) {
    if (!write_work_note(data_path, name, note)) return NotedRemoval::unchanged;
    if (!remove_record()) {
        // The record is still there, so the note has to go: left behind, it would have the next
        // start carry out the removal.
        if (remove_work_note(data_path, name)) return NotedRemoval::unchanged;
        // The && chain stops at the first failure, so no file is touched while the record stays,
        // and the note outlives any step that failed.
        return remove_record() && remove_files() && remove_work_note(data_path, name) ? NotedRemoval::removed
                                                                                      : NotedRemoval::files_stay;
    }
    if (!remove_files()) return NotedRemoval::files_stay;
    (void)remove_work_note(data_path, name);
    return NotedRemoval::removed;
}

bool finish_noted_removal(const std::string& data_path, const std::string& name, const std::string& list_base,
                          const std::function<bool()>& remove_record, const std::function<bool()>& remove_files) {
    bool ok = true;
    // Without the .IDX file there is no list to take the record from, and `ok` stays true so the
    // note can still go.
    if (dos_file_exists(list_base + ".IDX")) {
        ok = open_keyed_list(list_base);
        ok = ok && remove_record();
        close_keyed_list();
    }
    // remove_files() stands left of the && so that it runs even when the record step failed.
    ok = remove_files() && ok;
    return ok && remove_work_note(data_path, name);
}

bool write_work_note(const std::string& data_path, const std::string& name, const WorkNote& note) {
    std::string text;
    for (const auto& [key, value] : note) {
        // Reading splits a line at its first space, so a key holds none; a value may: key "A" with
        // value "x y" gives "A x y".
        if (key.empty() || key.find(' ') != std::string::npos || !printable_line(key) || !printable_line(value))
            return false;
        text += key + " " + value + "\n";
    }
    text += std::string(END_LINE) + "\n";
    return write_beside_and_replace(data_path + WORK_NOTE_SCRATCH_NAME, data_path + name, text);
}

bool read_work_note(const std::string& data_path, const std::string& name, WorkNote& note) {
    note.clear();
    const std::string path = data_path + name;
    if (!dos_file_exists(path)) return false;
    const int handle = dos_open(path, DosAccess::read);
    if (handle < 0) return false;
    std::string text;
    const bool read = read_to_end(handle, text, 1 << 16);
    dos_close(handle);
    if (!read) return false;
    bool ended = false;
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        // A last line without its line break is dropped, so even a bare "end" at the end of the
        // text does not count.
        if (nl == std::string::npos) break;
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line == END_LINE) {
            ended = true;
            break;
        }
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) return false;
        note[line.substr(0, space)] = line.substr(space + 1);
    }
    if (!ended) note.clear();
    return ended;
}

bool remove_work_note(const std::string& data_path, const std::string& name) {
    const std::string path = data_path + name;
    // A note already absent counts as removed, so the call can be repeated.
    return !dos_file_exists(path) || dos_delete(path) == 0;
}

std::string hex_of(const unsigned char* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool bytes_of_hex(const std::string& text, unsigned char* bytes, int count) {
    // Two digits per byte: a count of 2 takes exactly 4 characters.
    if (text.size() != static_cast<size_t>(count) * 2) return false;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (int i = 0; i < count; ++i) {
        const int hi = value(text[2 * i]), lo = value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "3F" gives 3 * 16 + 15 = 63. Lower-case digits are refused, as hex_of writes capitals.
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace tw
