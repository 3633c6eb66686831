#pragma once
// A file written whole beside its place and then put in that place in one step, so an
// interruption or a failed write leaves the old file as it was: the work file is written
// through to the disk before it replaces the old one, and deleted when anything fails.
#include <string>
#include <string_view>

namespace tw {

// Commits and closes the work file open as `handle` and puts it in the place of `path`.
// On failure the work file is deleted and `path` is untouched.
[[nodiscard]] bool commit_and_replace(int handle, const std::string& work, const std::string& path);

// Writes `bytes` into a fresh work file `work` (any file of that name is deleted first),
// then commit_and_replace. `owner_only` creates the work file readable and writable by
// its owner only.
[[nodiscard]] bool write_beside_and_replace(const std::string& work, const std::string& path,
                                            std::string_view bytes, bool owner_only = false);

}  // namespace tw
