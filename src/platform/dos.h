#pragma once
// DOS file services of the virtual PC. Paths are DOS paths ("C:\ORV\DATA\IBM.DAT",
// "KLV.MSG", "ORV\DATA\"); each drive letter maps onto a host folder (drive C is the home
// folder), backslashes become slashes, every existing name is found case-insensitively
// and new names are created in capitals. Results follow DOS: a handle (>= 0) or byte
// count on success, -1 on failure with the DOS error code in dos_last_error().
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// DOS error codes the callers test for.
enum DosError : int {
    DOS_OK = 0,
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_TOO_MANY_OPEN_FILES = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INVALID_HANDLE = 6,
    DOS_NOT_ENOUGH_MEMORY = 12,
    DOS_NO_MORE_FILES = 18,
    DOS_WRITE_FAULT = 29,
    DOS_DISK_FULL = 39,
};

enum class DosAccess { read, write, read_write };

int dos_last_error();

// Maps a drive letter ('A'..'Z') onto a host folder; drive C is the home folder.
void dos_set_drive(char drive, const std::string& host_folder);
// The current drive letter (the home folder's drive, 'C').
char dos_current_drive();
// The host path for a DOS path, resolving existing components case-insensitively and
// upper-casing the ones that do not exist yet. Empty when the drive is not mapped.
std::string dos_host_path(const std::string& dos_path);
// The host path of a DOS path with every name as written: no lookup and no system call
// (what an open tries first). Empty when the drive is not mapped or the path leaves it.
std::string dos_direct_host_path(const std::string& dos_path);
// The same into `host_path`, whose room is reused (false, and empty, where the above is).
bool dos_direct_host_path(const std::string& dos_path, std::string& host_path);

// Only plain files open: a FIFO, device, socket or folder is refused (error 5) without the
// open ever blocking. A file opened for writing, created or truncated is never reached
// through a symbolic link (error 5); reading through one is allowed.

// Opens an existing file. Text mode turns CR LF into LF on reading and LF into CR LF on
// writing, and reading stops at Ctrl-Z.
int dos_open(const std::string& dos_path, DosAccess access, bool text_mode = false);
// Files and folders the services create are their owner's only (0600 and 0700): a home
// holds a portfolio and passwords.

// Opens a file for reading and writing, creating it when missing; never truncates.
// `owner_only` also narrows an existing file to its owner (files that hold passwords,
// even when an older copy was readable by others).
int dos_create(const std::string& dos_path, bool text_mode = false, bool owner_only = false);
// Opens a file for writing and truncates it to nothing (DOS "create" of a fresh file).
int dos_create_truncate(const std::string& dos_path, bool text_mode = false);
long dos_read(int handle, void* buffer, long count);
long dos_write(int handle, const void* buffer, long count);
// Seeks from the start of the file; returns the new position or -1.
long dos_seek(int handle, long offset);
// Seeks to the end of the file; returns its length or -1.
long dos_seek_end(int handle);
int dos_close(int handle);
// Number of handles open now (the tests use it to check that operations close files).
int dos_open_handle_count();

int dos_delete(const std::string& dos_path);
int dos_rename(const std::string& from, const std::string& to);
// Puts a file in the place of another in one step: `to` afterwards holds what `from`
// held, or (on failure) both stay as they were. Unlike dos_rename it replaces an
// existing `to`; the complete new copy of a file goes in place this way.
int dos_replace(const std::string& from, const std::string& to);
// Writes everything written through the handle through to the disk (DOS "commit").
int dos_commit(int handle);
// A new file written whole in one call: created (the name must not be taken; a file of
// that name is first deleted when `replace_leftover`), `count` bytes written, with
// `commit` also written through to the disk, and closed. The name is used as spelt: it is
// one this program makes. 0, or -1 (a file that failed is removed again).
int dos_write_new_file(const std::string& dos_path, const void* bytes, long count, bool commit,
                       bool replace_leftover);
// A rename to a name not taken in any case, the check and the rename in one call where
// the host can. 0, or -1.
int dos_rename_new(const std::string& from, const std::string& to);
// Many new files of one folder, made by this program in two rounds: each written whole
// under a name of its own (as dos_write_new_file), then each renamed to a name not taken
// in any spelling (as dos_rename_new). The folder is found once, and its cached names are
// looked at and told once a round, so a file costs the calls of its own changes.
class DosFolderBatch {
public:
    explicit DosFolderBatch(const std::string& dos_folder);
    ~DosFolderBatch() { tell(); }
    DosFolderBatch(const DosFolderBatch&) = delete;
    DosFolderBatch& operator=(const DosFolderBatch&) = delete;
    bool usable() const { return !host_.empty(); }
    // As dos_write_new_file, by the name in the folder. 0, or -1 (a file that failed is
    // not left: it is removed again).
    int write_new_file(const std::string& name, const void* bytes, long count, bool commit = false,
                       bool replace_leftover = true);
    // The renames of a round: `to` taken (in any spelling, or by an earlier rename of the
    // round) or a failed rename give false for that pair.
    void rename_new(const std::vector<std::pair<std::string, std::string>>& from_to, std::vector<bool>& done);
    int remove(const std::string& name);

private:
    void tell();
    std::string host_;
    std::vector<std::string> gone_, made_;
};
// Moves of files into a folder in bulk: made ready here (dos_ready_move), done on any
// thread (dos_run_moves: host renames that touch no state of the DOS services), and told
// to the folder cache here afterwards (dos_moves_done), so a worker does the renames while
// this thread goes on.
struct DosMove {
    std::string from, to;            // DOS paths; `from` as the folder spells it
    std::string host_from, host_to;  // set by dos_ready_move
    bool moved = false;              // set by dos_run_moves
};
// False when `move.to` is taken in any spelling, or by a move in `claimed` (the ready
// moves not yet done, by their host paths in capitals): the caller picks another name.
bool dos_ready_move(DosMove& move, std::vector<std::string>& claimed);
// Renames each ready move to a name not taken (the check and the rename in one step).
void dos_run_moves(std::vector<DosMove>& moves);
void dos_moves_done(const std::vector<DosMove>& moves);
// Writes everything written to the disk that holds a folder (a DOS path) through to it:
// one call makes a whole batch of new files durable before any of them takes its name.
// 0, or -1.
int dos_commit_disk(const std::string& dos_folder);
// Writes a folder's own entries (the names made, renamed and deleted in it) through to
// the disk, so that names put in place stay in place. 0, or -1.
int dos_commit_folder(const std::string& dos_folder);
// Files and folders this program created, renamed, replaced or deleted since start-up
// (a count that only grows): whatever was worked out from files stays good while it is
// the same and their contents were not written.
unsigned long dos_change_count();
// Writes of file contents through any handle since start-up (a count that only grows):
// with dos_change_count, whatever was read from files stays good while neither moves
// except through the reader's own writes.
unsigned long dos_write_count();
// dos_change_count as it stood after this program last created, renamed, replaced or
// deleted the file at `host_path` (from dos_host_path) or a folder above it; 0 when it
// never did. A reader that depends on a few files asks about those alone.
unsigned long dos_changes_at(const std::string& host_path);
bool dos_file_exists(const std::string& dos_path);
bool dos_directory_exists(const std::string& dos_path);
// True when the path's last name is a symbolic link (dangling or not).
bool dos_is_link(const std::string& dos_path);
int dos_make_directory(const std::string& dos_path);

// Directory search by pattern ("C:\ORV\DATA\*.DAT"); names come back in capitals as DOS
// would show them, in sorted order.
struct DosFindEntry {
    std::string name;  // file name without folder
    long size = 0;
    bool is_directory = false;
    std::string host_name;  // the name as the host folder spells it
};
// First match: 0 and the entry, or -1 (error 18 when nothing matches).
int dos_find_first(const std::string& pattern, DosFindEntry& entry);
int dos_find_next(DosFindEntry& entry);

// The names in a folder, in capitals and sorted, files and folders alike, from the folder
// name cache: a caller that also looks names up in that folder reads it once. 0, or -1
// when it is not a folder.
int dos_folder_names(const std::string& dos_folder, std::vector<std::string>& names);

// Free bytes on a drive (0 = current drive, 1 = A, 3 = C), or -1.
long long dos_free_space(int drive_number);
// Free bytes on the host file system that holds a DOS path (a file or a folder, or the
// nearest folder above it that exists), or -1.
long long dos_free_space_of(const std::string& dos_path);

// Program replacement: runs the installed program of that DOS name ("tele.exe",
// "trendwright") in place of this one; argument 0 is the program name, then exactly
// `arguments`. Returns only on failure, -1 with error 2 (no such program) or 12.
int dos_exec(const std::string& program, const std::vector<std::string>& arguments);
// Folder holding the installed programs (set at start-up from the running executable).
void dos_set_program_folder(const std::string& host_folder);
std::string dos_program_folder();
// Environment settings that travel across program replacement (TW_HOME, ...).
void dos_set_exec_environment(const std::string& name, const std::string& value);
// Removes a setting again (one that must not travel further than one replacement).
void dos_clear_exec_environment(const std::string& name);
// The value of a setting that came with this program's start ("" when there is none),
// removed from the environment at once so that it travels no further.
std::string dos_take_exec_environment(const std::string& name);

}  // namespace tw
