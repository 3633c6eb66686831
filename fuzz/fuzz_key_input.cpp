// fuzz-libs: tw_platform
// Terminal key bytes and key scripts come from outside the program. The decoder must use
// only the bytes it is given, always make progress, and decide a key from the bytes of
// its sequence alone (so how the bytes were split into reads cannot change the keys).
// A script that parses must give back its keys through its own script text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_script.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_key_input: %s\n", what);
    std::abort();
}

struct Decoded {
    tw::BiosKey key;
    bool ignored;
};

// Every key of the bytes, decoded from the whole buffer: an incomplete sequence at the
// end is decoded once more as final (the Esc delay has run out).
std::vector<Decoded> decode_all(std::string_view bytes, const tw::KeyDecoderOptions& options) {
    std::vector<Decoded> out;
    while (!bytes.empty()) {
        tw::DecodedKey d = tw::decode_terminal_key(bytes, false, options);
        if (d.status == tw::DecodeStatus::incomplete) {
            if (d.consumed != 0) fail("an incomplete sequence consumed bytes");
            d = tw::decode_terminal_key(bytes, true, options);
            if (d.status == tw::DecodeStatus::incomplete) fail("final decoding left a sequence incomplete");
        }
        if (d.consumed == 0 || d.consumed > bytes.size()) fail("consumed count outside the bytes");
        out.push_back({d.key, d.status == tw::DecodeStatus::ignored});
        bytes.remove_prefix(d.consumed);
    }
    return out;
}

// The same bytes arriving one at a time, as a terminal may deliver them.
std::vector<Decoded> decode_bytewise(std::string_view bytes, const tw::KeyDecoderOptions& options) {
    std::vector<Decoded> out;
    size_t start = 0, end = 0;
    while (start < bytes.size()) {
        if (end < bytes.size()) ++end;
        const bool final = end == bytes.size();
        tw::DecodedKey d = tw::decode_terminal_key(bytes.substr(start, end - start), false, options);
        if (d.status == tw::DecodeStatus::incomplete) {
            if (!final) continue;
            d = tw::decode_terminal_key(bytes.substr(start, end - start), true, options);
        }
        if (d.consumed == 0 || d.consumed > end - start) fail("consumed count outside the bytes read");
        out.push_back({d.key, d.status == tw::DecodeStatus::ignored});
        start += d.consumed;
        if (end < start) end = start;
    }
    return out;
}

bool same(const std::vector<Decoded>& a, const std::vector<Decoded>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].ignored != b[i].ignored || (!a[i].ignored && !(a[i].key == b[i].key))) return false;
    }
    return true;
}

void check_script(const std::string& script) {
    std::vector<tw::ScriptKey> keys;
    std::string error;
    if (tw::parse_key_script(script, keys, &error) != 0) {
        if (error.empty()) fail("a refused script gave no reason");
        return;
    }
    for (size_t from = 0; from <= keys.size(); from += keys.size() / 3 + 1) {
        const std::string text = tw::key_script_text(keys, from);
        std::vector<tw::ScriptKey> again;
        if (tw::parse_key_script(text, again, nullptr) != 0) fail("the script text of parsed keys is refused");
        if (again.size() != keys.size() - from) fail("the script text gives another number of keys");
        for (size_t i = 0; i < again.size(); ++i) {
            if (!(again[i].key == keys[from + i].key) || again[i].ahead != keys[from + i].ahead)
                fail("the script text gives other keys");
        }
    }
}

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    static const char* const seeds[] = {
        "\x1b[A\x1b[1;5D\x1b[5;5~\x1b[11~\x1bOP\x1bO5D\x1b[5^\x1bOd\x1b[7~\x1b[[A",
        "\x1b[13;5u\x1b[27;5;13~\x1b\x7f\x1b\x08\x08\x7f\x0a\x03\x00x\xc3\xa9\xe2\x95\x90",
        "R<Down><Enter><ahead><F1><C-Bksp><lt>x<S-F3><C-PgUp><C-Z>\n<Esc><Tab><S-Tab>< <nope>",
        "\x1b[",
        "\x1b[1;",
    };
    if (index < 0 || index >= static_cast<int>(sizeof seeds / sizeof seeds[0])) return 0;
    std::string s = seeds[index];
    if (index == 1) s += std::string(1, '\0') + "\x1b[24;5~";
    out->assign(s.begin(), s.end());
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the terminal's erase character: DEL, BS, or something else.
    tw::KeyDecoderOptions options;
    if (size > 0) options.erase = data[0] % 3 == 0 ? 0x7F : data[0] % 3 == 1 ? 0x08 : data[0];
    // Terminal reads are short; a kilobyte holds many sequences and keeps runs quick.
    const std::string_view keys = std::string_view(bytes).substr(0, 1024);
    if (!same(decode_all(keys, options), decode_bytewise(keys, options)))
        fail("the keys depend on how the bytes were read");
    check_script(bytes);
    return 0;
}
