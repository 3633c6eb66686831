// fuzz-libs: tw_tele
// The data service's address template comes from the home's settings file or the
// environment, and the body of an answer from the network. The template is either refused
// or gives an http(s) address of printable ASCII in which the key, the ticker and the days
// stand only escaped; the body check looks at the bytes it is given and nothing more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tele/data_download.h"
#include "tele/data_url.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_data_url: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string tmpl = input.substr(0, split);
    const std::string body = split == std::string::npos ? "" : input.substr(split + 1);

    const tw::DataUrlValues values{"BRK-B", 16000, 16004, "k&y /=?#"};
    std::string url, problem;
    const bool ok = tw::expand_data_url(tmpl, values, url, &problem);
    if (ok != tw::check_data_url(tmpl)) fail("the check and the expansion disagree");
    if (!ok && problem.empty()) fail("a refusal without a reason");
    if (ok) {
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) fail("not an http(s) address");
        for (const char c : url) {
            if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127)
                fail("a byte outside printable ASCII");
        }
        if (tmpl.find("{key}") != std::string::npos && url.find("k%26y%20%2F%3D%3F%23") == std::string::npos) {
            fail("the key not escaped");
        }
    }
    (void)tw::not_csv_reason(body);
    return 0;
}
