// The open pair's cache: index blocks and data records kept in memory while the pair is
// open, and the check before each command that the files are still the ones read.
//
// What the cache relies on: while a pair is open, its files change only through this
// program's file services (the home lock keeps the other programs of the system out of
// the home while this one runs). The services count every write and every create, rename,
// replacement and delete; a pair whose counts moved by anything but its own writes looks
// at its files again before it answers:
// - after a create, rename, replacement or delete of either file or of a folder above
//   them, both files are opened again by name (they may now be other files) and nothing
//   cached is kept;
// - after other writes, the header is read again: every change to the tree, and every
//   record handed out or freed, rewrites it, so a header as this pair left it means the
//   index blocks are as cached; the records are read again all the same.
// A header that differs is taken from the file, as an open takes it. An open ('O') reads
// everything afresh, so nothing cached outlives a close: whatever another program did to
// the files while the pair was closed is seen.
#include <cstring>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_tree.h"

namespace tw::keyed {

namespace {

// Data records are kept up to this many bytes of the data file; records past it are
// read from the file each time.
constexpr long RECORD_CACHE_LIMIT = 16L * 1024 * 1024;

bool record_cacheable(int record, int length) {
    return record >= 1 && length > 0 && static_cast<long>(record) * length <= RECORD_CACHE_LIMIT;
}

}  // namespace

void OpenPair::hold_block(size_t at, const uint8_t* buf) const {
    if (at >= block_held_.size()) {
        block_held_.resize(at + 1, 0);
        block_cache_.resize((at + 1) * BLOCK_SIZE);
    }
    std::memcpy(block_cache_.data() + at * BLOCK_SIZE, buf, BLOCK_SIZE);
    block_held_[at] = 1;
}

void OpenPair::hold_record(size_t at, const uint8_t* buf) const {
    const size_t length = static_cast<size_t>(cache_length_);
    if (at >= record_held_.size()) {
        record_held_.resize(at + 1, 0);
        record_cache_.resize((at + 1) * length);
    }
    std::memcpy(record_cache_.data() + at * length, buf, length);
    record_held_[at] = 1;
}

void OpenPair::use_record_length(int length) const {
    if (length == cache_length_) return;
    record_cache_.clear();
    record_held_.clear();
    cache_length_ = length;
}

long OpenPair::read_index(int block, uint8_t* buf) const {
    if (block < 2) return read_block(idx_, block, buf);
    const size_t at = static_cast<size_t>(block - 2);
    if (at < block_held_.size() && block_held_[at]) {
        std::memcpy(buf, block_cache_.data() + at * BLOCK_SIZE, BLOCK_SIZE);
        return BLOCK_SIZE;
    }
    const long got = read_block(idx_, block, buf);
    if (got == BLOCK_SIZE) hold_block(at, buf);
    return got;
}

long OpenPair::write_index(int block, const uint8_t* buf) {
    const long put = write_block(idx_, block, buf);
    if (block < 2) return put;
    const size_t at = static_cast<size_t>(block - 2);
    if (put != BLOCK_SIZE) {
        if (at < block_held_.size()) block_held_[at] = 0;
        return put;
    }
    hold_block(at, buf);
    return put;
}

long OpenPair::read_data(int record, uint8_t* buf, int length) const {
    use_record_length(length);
    const size_t at = static_cast<size_t>(record - 1);
    if (record >= 1 && at < record_held_.size() && record_held_[at]) {
        std::memcpy(buf, record_cache_.data() + at * static_cast<size_t>(length), static_cast<size_t>(length));
        return length;
    }
    const long got = read_record(dat_, record, buf, length);
    if (got == length && record_cacheable(record, length)) hold_record(at, buf);
    return got;
}

long OpenPair::write_data(int record, const uint8_t* buf, int length) {
    const long put = write_record(dat_, record, buf, length);
    use_record_length(length);
    const size_t at = static_cast<size_t>(record - 1);
    if (put != length || !record_cacheable(record, length)) {
        if (record >= 1 && at < record_held_.size()) record_held_[at] = 0;
        return put;
    }
    hold_record(at, buf);
    return put;
}

void OpenPair::load_records(int length) {
    if (length < 2 || (records_loaded_ && length == cache_length_)) return;
    const long size = file_length(dat_);
    if (size <= 0 || size > RECORD_CACHE_LIMIT) return;
    const size_t count = static_cast<size_t>(size / length);
    std::vector<uint8_t> bytes(count * static_cast<size_t>(length));
    if (count == 0 || dos_seek(dat_, 0) < 0 ||
        dos_read(dat_, bytes.data(), static_cast<long>(bytes.size())) != static_cast<long>(bytes.size()))
        return;
    record_cache_ = std::move(bytes);
    record_held_.assign(count, 1);
    cache_length_ = length;
    records_loaded_ = true;
}

void OpenPair::drop_cache() {
    block_cache_.clear();
    block_held_.clear();
    record_cache_.clear();
    record_held_.clear();
    records_loaded_ = false;
}

// Reads block 1 again; true when it is the header this pair holds. A different header with
// the signature is taken as an open takes it (numbers raised past the files' ends, the
// free block list checked, the free record list walked again before the next record is
// handed out) and the current leaf is given up. A header this pair failed to write, or
// one without the signature, leaves the pair's own in place.
bool OpenPair::reread_header() {
    uint8_t disk[BLOCK_SIZE];
    if (read_block(idx_, 1, disk) == BLOCK_SIZE && std::memcmp(disk, header_, BLOCK_SIZE) == 0) return true;
    drop_cache();
    leaf_block_ = 0;
    if (header_unsaved_ || std::memcmp(disk + H_SIGNATURE, SIGNATURE, sizeof SIGNATURE) != 0) return false;
    std::memcpy(header_, disk, BLOCK_SIZE);
    int file_blocks = static_cast<int>((file_length(idx_) + BLOCK_SIZE - 1) / BLOCK_SIZE);
    if (next_block() < file_blocks + 1) h_put(H_NEXT_BLOCK, file_blocks + 1);
    if (next_block() < 2) h_put(H_NEXT_BLOCK, 2);
    if (h_get(H_NEXT_RECORD) < 1) h_put(H_NEXT_RECORD, 1);
    check_free_blocks();
    records_checked_ = false;
    return false;
}

unsigned long OpenPair::file_changes() const {
    const unsigned long a = dos_changes_at(idx_host_), b = dos_changes_at(dat_host_);
    return a > b ? a : b;
}

void OpenPair::check_cache() {
    // The usual case, nothing changed anywhere, costs two counter reads; the pair's own
    // paths are looked up only when some file was created, renamed or deleted.
    const unsigned long changes = dos_change_count();
    const unsigned long writes = dos_write_count();
    if (changes == seen_all_changes_ && writes == seen_writes_) return;
    if (changes != seen_all_changes_ && file_changes() != seen_changes_) {
        drop_cache();
        if (!reopen()) return;
        reread_header();
        return;
    }
    if (writes == seen_writes_) return;
    record_cache_.clear();
    record_held_.clear();
    records_loaded_ = false;
    reread_header();
}

void OpenPair::note_counts() {
    const unsigned long changes = dos_change_count();
    if (changes != seen_all_changes_) {
        seen_changes_ = file_changes();
        seen_all_changes_ = changes;
    }
    seen_writes_ = dos_write_count();
}

}  // namespace tw::keyed
