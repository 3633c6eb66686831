// The ticker symbol change of a security, recorded so that it can be finished.
#include "storage/symbol_change.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "storage/work_note.h"

namespace tw {

namespace {

struct Change {
    SecurityRecord record;  // the record under its new ticker
    std::string old_ticker;
    std::string old_path, new_path;
};

bool header_block(const std::string& path, Block& block, bool write) {
    const int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return false;
    const bool ok = write ? write_block(handle, 1, block) == BLOCK_SIZE
                          : read_block(handle, 1, block) == BLOCK_SIZE;
    return dos_close(handle) == 0 && ok;
}

// The header of the file at `path` with the ticker and the name of `record`; the other
// fields stay.
bool rewrite_header(const std::string& path, const SecurityRecord& record) {
    Block block = {};
    if (!header_block(path, block, false)) return false;
    put_string_field(block, 0, record.ticker, PRICE_TICKER_WIDTH);
    put_string_field(block, 8, record.name, PRICE_NAME_WIDTH);
    return header_block(path, block, true);
}

bool listed(const std::string& key) {
    SecurityRecord r;
    return security_list_command_on('G', key, r) == 1;
}

// The steps after the note, from wherever they stand. false when one failed.
bool go_forward(const Change& c) {
    SecurityRecord r = c.record;
    if (!listed(c.record.ticker) && security_list_command_on('S', c.record.ticker, r) < 0) return false;
    const bool old_file = dos_file_exists(c.old_path), new_file = dos_file_exists(c.new_path);
    if (old_file && !new_file && dos_rename(c.old_path, c.new_path) != 0) return false;
    // Only a file that came from the old name takes the new header (never another file
    // that had the new name already: the note was written when it was free).
    if ((old_file && !new_file) || (!old_file && new_file)) {
        if (!rewrite_header(c.new_path, c.record)) return false;
    }
    SecurityRecord old_record;
    if (listed(c.old_ticker) && security_list_command_on('D', c.old_ticker, old_record) != 1) return false;
    return true;
}

// Back to the old ticker after a failed step. false when a call failed.
bool go_back(const Change& c, const Block* old_header) {
    if (dos_file_exists(c.new_path) && !dos_file_exists(c.old_path)) {
        if (dos_rename(c.new_path, c.old_path) != 0) return false;
    }
    if (old_header && dos_file_exists(c.old_path)) {
        Block b;
        std::memcpy(b, *old_header, BLOCK_SIZE);
        if (!header_block(c.old_path, b, true)) return false;
    }
    SecurityRecord r;
    if (listed(c.old_ticker) && listed(c.record.ticker) && security_list_command_on('D', c.record.ticker, r) != 1)
        return false;
    return listed(c.old_ticker);
}

WorkNote note_of(const Change& c) {
    unsigned char bytes[SECURITY_RECORD_LENGTH];
    security_record_to_bytes(c.record, bytes);
    return {{"old", c.old_ticker}, {"record", hex_of(bytes, SECURITY_RECORD_LENGTH)}};
}

}  // namespace

SymbolChange change_security_symbol(const std::string& data_path, const SecurityRecord& changed,
                                    const std::string& old_ticker) {
    Change c{changed, old_ticker, price_file_path(data_path, old_ticker),
             price_file_path(data_path, changed.ticker)};
    if (c.old_path.empty() || c.new_path.empty() || dos_file_exists(c.new_path) || !is_valid_ticker(old_ticker) ||
        !is_valid_ticker(changed.ticker))
        return SymbolChange::unchanged;
    Block old_header = {};
    const bool has_file = dos_file_exists(c.old_path);
    if (has_file && !header_block(c.old_path, old_header, false)) return SymbolChange::unchanged;
    if (!write_work_note(data_path, SYMBOL_CHANGE_NOTE, note_of(c))) return SymbolChange::unchanged;
    if (go_forward(c)) {
        (void)remove_work_note(data_path, SYMBOL_CHANGE_NOTE);
        return SymbolChange::done;
    }
    if (go_back(c, has_file ? &old_header : nullptr) && remove_work_note(data_path, SYMBOL_CHANGE_NOTE))
        return SymbolChange::unchanged;
    if (go_forward(c) && remove_work_note(data_path, SYMBOL_CHANGE_NOTE)) return SymbolChange::done;
    return SymbolChange::pending;
}

bool finish_symbol_change(const std::string& data_path, bool& done) {
    done = false;
    WorkNote note;
    if (!read_work_note(data_path, SYMBOL_CHANGE_NOTE, note)) return true;
    unsigned char bytes[SECURITY_RECORD_LENGTH];
    Change c;
    if (!bytes_of_hex(note["record"], bytes, SECURITY_RECORD_LENGTH)) return false;
    c.record = security_record_from_bytes(bytes);
    c.old_ticker = note["old"];
    if (!is_valid_ticker(c.old_ticker) || !is_valid_ticker(c.record.ticker)) return false;
    c.old_path = price_file_path(data_path, c.old_ticker);
    c.new_path = price_file_path(data_path, c.record.ticker);
    done = true;
    if (!open_keyed_list(security_list_base_name(data_path))) return false;
    const bool ok = go_forward(c);
    close_keyed_list();
    return ok && remove_work_note(data_path, SYMBOL_CHANGE_NOTE);
}

}  // namespace tw
