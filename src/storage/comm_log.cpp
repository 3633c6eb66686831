// The writer of the communication log.
#include "storage/comm_log.h"

#include <algorithm>

#include "platform/dos.h"
#include "storage/printable_text.h"

namespace tw {

int append_comm_log(const std::string& text) {
    std::string line = text.substr(0, std::min(text.size(), static_cast<size_t>(COMM_LOG_LINE_MAX)));
    // One message is one line: a line break inside the text would start a false one.
    const size_t cut = line.find_first_of("\r\n");
    if (cut != std::string::npos) line.resize(cut);
    // Nor may any other control byte reach the log, which is shown and printed.
    line = printable_text(line);
    const int handle = dos_create(COMM_LOG_FILE, true);
    if (handle < 0) return 1;
    int result = 1;
    if (dos_seek_end(handle) >= 0) {
        line += '\n';
        const long written = dos_write(handle, line.data(), static_cast<long>(line.size()));
        // Text mode writes the LF as CR LF: one byte more than asked.
        if (written >= static_cast<long>(line.size())) result = 0;
    }
    dos_close(handle);
    return result;
}

}  // namespace tw
