// demogen: writes the demo database into a home folder (for trying the program and for
// test fixtures). Usage: demogen HOME [--days N] [--seed S] [--last MM/DD/YY]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "demo/demogen.h"
#include "platform/dos.h"
#include "storage/calendar.h"
#include "storage/comm_log.h"

// Status 2 means bad arguments, 1 a failed write and 0 success. HOME is the fixed first argument,
// so options start at index 2.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: demogen HOME [--days N] [--seed S] [--last MM/DD/YY]\n");
        return 2;
    }
    int days = 520;
    uint32_t seed = 1987;
    std::string last_text;
    // Options are read as name and value pairs; the i + 1 bound keeps argv[i + 1] a real argument.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--days")) days = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--last")) last_text = argv[i + 1];
        else {
            std::fprintf(stderr, "demogen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // atoi yields 0 for text without leading digits, so "--days abc" is refused here too.
    if (days < 1 || days > 10000) {
        std::fprintf(stderr, "demogen: --days wants 1 to 10000\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    tw::dos_set_drive('C', std::filesystem::absolute(argv[1]).string());
    tw::dos_make_directory("C:\\ORV");
    // The parent directory is made first, one level per call.
    tw::dos_make_directory("C:\\ORV\\DATA");
    // Empty text never reaches the parser; the 0 is only a filler until the check below.
    tw::DayNumber last = last_text.empty() ? static_cast<tw::DayNumber>(0)
                                           : tw::parse_date_text(last_text.c_str());
    if (last_text.empty()) {
        std::fprintf(stderr, "demogen: --last MM/DD/YY is needed\n");
        return 2;
    }
    last = tw::previous_trading_day_or_same(last);
    const int n = tw::generate_demo_data("C:\\ORV\\DATA\\", last, days, seed);
    // Only a negative result is a failure; a count of 0 still exits with 0.
    if (n < 0) {
        std::fprintf(stderr, "demogen: cannot write the security list\n");
        return 1;
    }
    std::printf("%d securities written\n", n);
    return 0;
}
