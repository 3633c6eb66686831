// Any byte stream fed to the printer stream interpreter must come back as pages without a
// crash, a hang or a read past the input.
// fuzz-libs: tw_tool_prnview
// fuzz-max-len: 1024
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "prnview/prn_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::prnview::Document doc = tw::prnview::interpret(data, size);
    for (const auto& page : doc.pages) {
        for (const auto& image : page.images) {
            if (image.dots.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
        }
        (void)tw::prnview::page_text(page);
    }
    return 0;
}

// Well-formed streams of both printer families to mutate.
extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    std::string s;
    switch (index) {
        case 0:
            s = "\x1b@"
                "       ORV Trendwright\r\n\r\nPage 1\r\n\x0c";
            break;
        case 1: {
            s = "\x0f\x1b"
                "1"
                "\x1bK\xe0\x01";
            s += std::string(480, '\x81');
            s += "\r\n\x12\x0c";
            break;
        }
        case 2: {
            s = "\x1b"
                "E"
                "\x1b&l68fl2E"
                "\x1b&l6D\x1b&a0C\x1b&a4R"
                "label";
            for (int row = 0; row < 8; ++row) {
                s += "\x1b&a15C\x1b*t75R\x1b*r1A\x1b*b60W";
                s += std::string(60, static_cast<char>(0x55));
                s += "\x1b*rB";
            }
            s += "\x1b=\r\x0c\x1b"
                 "E";
            break;
        }
        default: return 0;
    }
    out->assign(s.begin(), s.end());
    return out->size();
}
