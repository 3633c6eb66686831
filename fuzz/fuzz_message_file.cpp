// The message file reader on arbitrary bytes: every link, count and box byte is
// untrusted, so lookups must end (no loop through a chain), stay inside the buffer and
// never read outside the file.
// fuzz-libs: tw_tool_msgc tw_tui tw_storage tw_platform
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "msgc/message_source.h"
#include "platform/dos.h"
#include "tui/messages.h"

namespace {

const std::string& home() {
    static std::string folder = [] {
        const std::string made = tw_fuzz::scratch_folder("msg");
        tw::dos_set_drive('C', made);
        return made;
    }();
    return folder;
}

}  // namespace

// A small valid file to mutate: messages in two directory blocks, one whose text runs
// over a block boundary, and a one-line message.
extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    std::vector<tw::msgc::SourceMessage> messages;
    tw::msgc::SourceMessage m;
    m.number = 1;
    m.top = 5, m.bottom = 15, m.left = 10, m.right = 70, m.style = 2;
    m.header = "Help 1          Short";
    m.lines = {"one", "two"};
    messages.push_back(m);
    m.number = 64;
    m.header = "Help 64         Long";
    m.lines.clear();
    for (int i = 0; i < 30; ++i) m.lines.push_back(std::string(40, static_cast<char>('a' + i % 26)));
    messages.push_back(m);
    m.number = 65;
    m.header = "Only line";
    m.lines.clear();
    messages.push_back(m);
    *out = tw::msgc::build_message_file(messages);
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    home();
    tw_fuzz::write_scratch("KLV.MSG", data, size);

    int handle = tw::dos_open("KLV.MSG", tw::DosAccess::read);
    if (handle < 0) return 0;
    const int numbers[] = {1, 2, 63, 64, 65, 126, 127, 500, 32767};
    for (int n : numbers) {
        tw::Message message;
        if (tw::read_message(handle, n, message) == 1) {
            if (message.lines.empty() || message.lines.size() > 256) std::abort();
            (void)tw::message_title(message);
        }
    }
    // A number taken from the input itself reaches the entries the bytes describe.
    if (size >= 2) {
        tw::Message message;
        tw::read_message(handle, 1 + (data[0] | (data[1] << 8)) % 32767, message);
    }
    tw::dos_close(handle);
    return 0;
}
