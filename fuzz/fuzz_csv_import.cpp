// fuzz-libs: tw_tele tw_maintenance tw_storage tw_platform
// CSV files from untrusted bytes: the input is read as an inbox file (its first byte
// picks the file name among tickers, reserved device names and hostile names), every
// problem is collected as a log line, and the series are imported into a fresh data
// folder. Nothing may crash or hang, every log line is one line of at most 80
// characters, no handle stays open, and nothing appears outside the data folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "tele/csv_import.h"

namespace {

std::string g_home;

void ensure_home() {
    if (!g_home.empty()) return;
    g_home = tw_fuzz::scratch_folder("csv");
    tw::dos_set_drive('C', g_home);
    // Made once: each input only empties it, and the check below stops the run should an
    // input ever leave the home without it.
    tw::dos_make_directory("C:\\DATA");
}

const char* const NAMES[] = {"IBM.CSV", "CON.CSV", "PRICES.CSV", "..\\EVIL.CSV", "A-B.TXT", "NUL"};

const char* const SEEDS[] = {
    "Date,Open,High,Low,Close,Volume\n2024-03-12,10,11,9,10,123456\n2024-03-13,10,12,9,11,99\n",
    "Date,Open,High,Low,Close,Adj Close,Volume\r\n03/12/2024,10,11,9,10,9.5,700\r\n",
    "Symbol;Name;Date;High;Low;Close;Volume\nAAA;Alpha;2024-03-12;2,5;1;2;100\nCON;Con;20240313;3;2;2;5\n",
    "Ticker,Date,High,Low,Close\n../X,2024-03-12,2,1,1\nA\\B,2024-03-12,2,1,1\n",
    "Date,High,Low,Close\n\"2024-03-12\",\"2\",\"1\",\"1.5\"\n2024-03-16,2,1,1\n2024-03-11,1,2,3\n",
};

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    const int count = static_cast<int>(sizeof SEEDS / sizeof SEEDS[0]);
    if (index < 0 || index >= count) return 0;
    const std::string text = std::string(1, static_cast<char>(index)) + SEEDS[index];
    out->assign(text.begin(), text.end());
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensure_home();
    if (size == 0) return 0;
    const std::string name = NAMES[data[0] % (sizeof NAMES / sizeof NAMES[0])];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tw::CsvContents contents;
    tw::read_price_csv(bytes, tw::ticker_from_file_name(name), contents);

    // The import writes into a fresh folder each time, so the check below sees only what
    // this input made.
    tw_fuzz::empty_scratch_folder("DATA");
    tw::ImportOptions options;
    options.data_path = "C:\\DATA\\";
    options.add_new = true;
    options.overwrite = (data[0] & 0x40) != 0;
    options.log = [](const std::string& line) {
        if (line.size() > 80 || line.find_first_of("\r\n") != std::string::npos) std::abort();
    };
    tw::ImportCounts counts;
    tw::import_price_series(contents, name, options, counts);
    if (tw::dos_open_handle_count() != 0) std::abort();
    std::vector<std::string> names;
    tw::host_files::list_folder(g_home.c_str(), names);
    if (names != std::vector<std::string>{"DATA"}) std::abort();
    tw::host_files::list_folder((g_home + "/DATA").c_str(), names);
    for (const std::string& file : names) {
        struct stat st {};
        if (tw::host_files::stat((g_home + "/DATA/" + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            std::abort();
        if (file.find('\\') != std::string::npos || file.find("..") != std::string::npos) std::abort();
    }
    return 0;
}
