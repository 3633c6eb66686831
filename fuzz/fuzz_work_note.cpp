// fuzz-libs: tw_storage tw_platform
// The work notes that the next start reads and acts on, from untrusted bytes. Input: one
// byte choosing the note (a list put in place, a symbol change, an account removal, a
// security removal), then the note's bytes, in a data folder with a small security list,
// an account with its transaction files and a price file. Finishing the interrupted work
// must end, leave no handle open, touch nothing outside the data folder, and leave no
// readable note behind when it says it finished.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/account_removal.h"
#include "storage/interrupted_work.h"
#include "storage/pair_replace.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/security_removal.h"
#include "storage/symbol_change.h"
#include "storage/work_note.h"

namespace {

const std::string DATA = "C:\\DATA\\";
const char* const NOTES[] = {tw::LIST_REPLACE_NOTE, tw::SYMBOL_CHANGE_NOTE, tw::ACCOUNT_REMOVAL_NOTE,
                             tw::SECURITY_REMOVAL_NOTE};
constexpr int NOTE_COUNT = 4;

// In memory: every note is written through to the disk.
std::string folder() { return tw_fuzz::scratch_folder("notes"); }

void write(const std::string& dos_path, const std::string& bytes) {
    const int h = tw::dos_create_truncate(dos_path);
    if (h < 0) return;
    tw::dos_write(h, bytes.data(), static_cast<long>(bytes.size()));
    tw::dos_close(h);
}

std::string read(const std::string& dos_path) {
    std::string bytes;
    const int h = tw::dos_open(dos_path, tw::DosAccess::read);
    if (h < 0) return bytes;
    char buf[4096];
    for (long n; (n = tw::dos_read(h, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    tw::dos_close(h);
    return bytes;
}

// The data folder's files as they are before each input.
std::vector<std::pair<std::string, std::string>>& home_files() {
    static std::vector<std::pair<std::string, std::string>> files;
    return files;
}

void make_home() {
    static bool done = false;
    if (done) return;
    done = true;
    tw::dos_set_drive('C', folder());
    tw::dos_make_directory("C:\\DATA");
    if (tw::open_keyed_list(tw::security_list_base_name(DATA))) {
        for (const char* t : {"CON", "IBM"}) {
            tw::SecurityRecord r;
            std::snprintf(r.ticker, sizeof r.ticker, "%s", t);
            tw::security_list_command_on('S', t, r);
        }
        tw::close_keyed_list();
    }
    if (tw::open_keyed_list(tw::account_list_base_name(DATA))) {
        tw::AccountRecord a;
        std::snprintf(a.code, sizeof a.code, "A1");
        char key[8] = "A1";
        tw::account_list_command('S', key, sizeof key, a);
        tw::close_keyed_list();
    }
    write(DATA + "PFTA1.IDX", std::string(512, '\0'));
    write(DATA + "PFTA1.DAT", std::string(512, '\0'));
    write(DATA + "CONXX.DAT", std::string(2560, '\0'));
    for (const char* name :
         {"SECLIST.IDX", "SECLIST.DAT", "ACCLIST.IDX", "ACCLIST.DAT", "PFTA1.IDX", "PFTA1.DAT", "CONXX.DAT"})
        home_files().emplace_back(name, read(DATA + name));
}

void reset_home() {
    tw_fuzz::empty_scratch_folder("DATA");
    for (const auto& [name, bytes] : home_files()) write(DATA + name, bytes);
}

std::set<std::string> outside_data() {
    std::vector<std::string> names;
    tw::host_files::list_folder(folder().c_str(), names);
    return std::set<std::string>(names.begin(), names.end());
}

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    static const std::string seeds[] = {
        std::string(1, '\0') +
            "aside ~SECLOLD\nfresh ~SECLIST\nkeep N\nlist SECLIST\nrename0 CONXX.DAT NEW.DAT\nend\n",
        std::string(1, '\1') + "old CON\nrecord " + std::string(256, '4') + "\nend\n",
        std::string(1, '\2') + "code A1\nend\n",
        std::string(1, '\3') + "ticker CON\nend\n",
    };
    if (index < 0 || index >= NOTE_COUNT) return 0;
    out->assign(seeds[index].begin(), seeds[index].end());
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    make_home();
    reset_home();
    const std::set<std::string> before = outside_data();
    const char* note = NOTES[data[0] % NOTE_COUNT];
    write(DATA + note, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    bool complete = false;
    tw::finish_interrupted_work(DATA, &complete);
    if (tw::dos_open_handle_count() != 0) std::abort();
    if (outside_data() != before) std::abort();
    // A note that reads as one and was finished is gone (one that does not read as a
    // note, cut short or never written here, is passed over).
    tw::WorkNote left;
    if (complete && tw::read_work_note(DATA, note, left)) std::abort();
    return 0;
}
