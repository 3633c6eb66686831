// Writing a file beside its place and putting it there.
#include "storage/file_replace.h"

#include "platform/dos.h"

namespace tw {

bool commit_and_replace(int handle, const std::string& work, const std::string& path) {
    bool ok = dos_commit(handle) == 0;
    ok = dos_close(handle) == 0 && ok;
    if (ok && dos_replace(work, path) == 0) return true;
    dos_delete(work);
    return false;
}

bool write_beside_and_replace(const std::string& work, const std::string& path, std::string_view bytes,
                              bool owner_only) {
    if (dos_file_exists(work)) dos_delete(work);
    const int handle = owner_only ? dos_create(work, false, true) : dos_create_truncate(work);
    if (handle < 0) return false;
    // A work file that could not be deleted is not written over: its old bytes past the
    // new ones would stay behind.
    bool ok = !owner_only || dos_seek_end(handle) == 0;
    ok = ok && dos_seek(handle, 0) == 0;
    const long size = static_cast<long>(bytes.size());
    ok = ok && dos_write(handle, bytes.data(), size) == size;
    if (!ok) {
        dos_close(handle);
        dos_delete(work);
        return false;
    }
    return commit_and_replace(handle, work, path);
}

}  // namespace tw
