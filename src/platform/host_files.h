#pragma once
// The host file calls under the DOS services and their folder name cache, one place for
// all of them. Each call has the shape and the errno results of the POSIX call of its
// name. By default they are those POSIX calls; a fuzz target may switch them to a file
// system kept in this process's memory, so that the millions of inputs it feeds the
// readers of outside bytes cost no system calls (the DOS services above behave alike on
// both).
//
// The memory file system holds plain files and folders under absolute paths spelt as the
// DOS services spell them ("/mem/DATA/IBM.DAT": no ".", "..", doubled or trailing "/");
// it has no links, owners or modes. The root "/" always exists.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::host_files {

// Switches every call to the memory file system (true) or back to the host (false). The
// memory file system starts empty each time it is switched on; the descriptors it gave
// out are closed.
void use_memory(bool on);
bool in_memory();

int open(const char* path, int flags, mode_t mode = 0);
int close(int fd);
ssize_t pread(int fd, void* buffer, size_t count, off_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset);
int fstat(int fd, struct stat* st);
int fsync(int fd);
// Writes everything written to the file system that holds `fd` through to the disk.
int syncfs(int fd);
int fchmod(int fd, mode_t mode);
int stat(const char* path, struct stat* st);
int lstat(const char* path, struct stat* st);
int unlink(const char* path);
int rename(const char* from, const char* to);
// A rename that never replaces: EEXIST when `to` is there (the check and the rename are
// one step, as renameat2 with RENAME_NOREPLACE makes them).
int rename_new(const char* from, const char* to);
int mkdir(const char* path, mode_t mode);
// The names in a folder, without "." and "..", in no particular order. 0, or -1 (errno).
int list_folder(const char* path, std::vector<std::string>& names);
// Free bytes of the file system that holds `path`; -1 (errno) when it cannot be told.
long long free_bytes(const char* path);

}  // namespace tw::host_files
