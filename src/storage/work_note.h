#pragma once
// Work notes: a change that takes several file operations (a list put in place of
// another, a symbol change, an account removed with its files) first writes down what it
// is about to do in a small note in the data path, and removes the note when it is done.
// A note that is still there at the next start means the change was cut short; the start
// (or --check-lists) reads it and finishes the change (see interrupted_work.h).
//
// A note is a text file of lines "name value" (the value runs to the end of the line and
// holds no control codes; binary values go as hexadecimal). It appears under its name in
// one step: written to a scratch file, written through to the disk, then renamed over.
#include <functional>
#include <map>
#include <string>

namespace tw {

// The scratch file a note is written through; one left behind holds nothing of value.
constexpr const char* WORK_NOTE_SCRATCH_NAME = "WORKNOTE.TMP";

using WorkNote = std::map<std::string, std::string>;

// Writes the note `name` (a file name in the data path). false when it did not reach the
// disk whole (the note is then absent, as before).
[[nodiscard]] bool write_work_note(const std::string& data_path, const std::string& name, const WorkNote& note);
// Reads a note; false when there is none (a note cut short reads as absent).
bool read_work_note(const std::string& data_path, const std::string& name, WorkNote& note);
// Removes a note; true when it is gone.
bool remove_work_note(const std::string& data_path, const std::string& name);

// A record removed with its files as one change (an account, a security): the note
// `name` first, then `remove_record`, then `remove_files`, then the note goes. When the
// record cannot be removed the note is taken back and nothing changed; when the note
// cannot be taken back either, the removal is finished at once instead (the note would
// finish it at the next start).
enum class NotedRemoval {
    removed,     // the record and its files are gone, the note too
    unchanged,   // the note could not be written, or the record not removed
    files_stay,  // the record is gone, a file is not: the note stays for the next start
};
[[nodiscard]] NotedRemoval remove_with_note(const std::string& data_path, const std::string& name,
                                            const WorkNote& note, const std::function<bool()>& remove_record,
                                            const std::function<bool()>& remove_files);

// The end of such a removal cut short, its note `name` read again at a start: the record
// leaves the list `list_base` (when the list is there) through `remove_record`, then
// `remove_files`; the note goes only when both did. true when all of it is done.
[[nodiscard]] bool finish_noted_removal(const std::string& data_path, const std::string& name,
                                        const std::string& list_base, const std::function<bool()>& remove_record,
                                        const std::function<bool()>& remove_files);

// Bytes as hexadecimal text and back ("" or false for text that is not).
std::string hex_of(const unsigned char* bytes, int count);
bool bytes_of_hex(const std::string& text, unsigned char* bytes, int count);

}  // namespace tw
