// Whole-file changes of price files through a work file.
#include "storage/price_rewrite.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/file_replace.h"

namespace tw {

namespace {

// Offsets of a day record's fields.
constexpr int DAY_HIGH = 0, DAY_LOW = 4, DAY_CLOSE = 8, DAY_VOLUME = 12;

// Takes the size from a seek to the end, then reads from the start in one call. An empty file
// succeeds with an empty vector, without a read; a short read fails. The close stands before ok in
// the return so that it runs whatever happened earlier, and a failed close counts as a failure.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    const int handle = dos_open(path, DosAccess::read);
    if (handle < 0) return false;
    const long size = dos_seek_end(handle);
    bool ok = size >= 0 && dos_seek(handle, 0) == 0;
    if (ok) {
        bytes.assign(static_cast<size_t>(size), 0);
        ok = size == 0 || dos_read(handle, bytes.data(), size) == size;
    }
    return dos_close(handle) == 0 && ok;
}

uint32_t multiplied_volume(uint32_t volume, double factor, long& cut) {
    const double v = std::trunc(static_cast<double>(volume) * factor);
    if (!(v > 0)) return 0;
    if (v > PRICE_VOLUME_MAX) ++cut;
    return v >= PRICE_VOLUME_MAX ? PRICE_VOLUME_MAX : static_cast<uint32_t>(v);
}

// A stored price divided by the factor, to the nearest ten-thousandth of the exact value.
void divide_price(uint8_t* record, int offset, double factor) {
    const double units = std::round(static_cast<double>(get_fixed_units(record, offset)) / factor);
    put_fixed_units(record, offset,
                    units >= FIXED_UNITS_MAX    ? FIXED_UNITS_MAX
                    : units <= -FIXED_UNITS_MAX ? -FIXED_UNITS_MAX
                                                : static_cast<FixedUnits>(units));
}

// A record that holds no day: all zero (never written) or all spaces (blank).
bool holds_no_day(const uint8_t* record) {
    bool zero = true, blank = true;
    for (int i = 0; i < DAY_RECORD_SIZE; ++i) {
        zero = zero && record[i] == 0;
        blank = blank && record[i] == ' ';
    }
    return zero || blank;
}

}  // namespace

std::string price_work_file_path(const std::string& data_path) { return data_path + PRICE_WORK_FILE_NAME; }

PriceRewrite split_price_file(const std::string& data_path, const std::string& ticker, DayNumber effective,
                              double factor, const PriceRewriteProgress& progress, long* volumes_cut) {
    long cut = 0;
    if (volumes_cut) *volumes_cut = 0;
    const std::string path = price_file_path(data_path, ticker);
    if (path.empty() || !dos_file_exists(path)) return PriceRewrite::not_found;
    if (!(factor > 0)) return PriceRewrite::failed;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes) || bytes.size() < static_cast<size_t>(BLOCK_SIZE))
        return PriceRewrite::failed;
    PriceHeader header;
    decode_price_header(bytes.data(), header);
    for (DayNumber d = header.first_date; d < effective; d = static_cast<DayNumber>(d + 1)) {
        if (!is_weekday(d)) continue;
        if (progress) progress(d);
        const PriceRecordAddress a = price_record_address(header.first_date, d);
        const size_t at = static_cast<size_t>(a.block - 1) * BLOCK_SIZE + static_cast<size_t>(a.offset);
        // Days past the end of a short file hold no data.
        if (a.record < 1 || at + DAY_RECORD_SIZE > bytes.size()) continue;
        uint8_t* r = bytes.data() + at;
        if (holds_no_day(r)) continue;
        divide_price(r, DAY_HIGH, factor);
        divide_price(r, DAY_LOW, factor);
        divide_price(r, DAY_CLOSE, factor);
        put_u24(r, DAY_VOLUME, multiplied_volume(get_u24(r, DAY_VOLUME), factor, cut));
    }
    if (volumes_cut) *volumes_cut = cut;
    const std::string_view image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write_beside_and_replace(price_work_file_path(data_path), path, image) ? PriceRewrite::done
                                                                                  : PriceRewrite::failed;
}

PriceRewrite reduce_price_file_days(const std::string& data_path, const PriceHeader& header, DayNumber first,
                                    const PriceRewriteProgress& progress) {
    const std::string path = price_file_path(data_path, header.ticker);
    if (path.empty() || !dos_file_exists(path)) return PriceRewrite::not_found;
    PriceHeader old_header;
    const int old = open_price_file(data_path + header.ticker, &old_header);
    if (old < 0) return PriceRewrite::failed;

    // The new file as a new price file starts: five blocks, the header with first date
    // = last date and status "A".
    const std::string work = price_work_file_path(data_path);
    int handle = dos_create_truncate(work);
    bool ok = handle >= 0;
    Block block = {};
    for (long b = 2; ok && b <= PRICE_FILE_INITIAL_BLOCKS; ++b) ok = write_block(handle, b, block) == BLOCK_SIZE;
    PriceHeader h = header;
    h.first_date = first;
    h.last_date = first;
    h.status = 'A';
    std::memset(h.first_date_text, 0, sizeof h.first_date_text);
    std::strncpy(h.first_date_text, format_date_text(first), 8);
    encode_price_header(h, block);
    ok = ok && write_block(handle, 1, block) == BLOCK_SIZE;

    reset_price_cache();
    // Days in blocks past the end of the old file hold no data; they are not read, so the
    // old file is never extended for them.
    const long old_size = dos_seek_end(old);
    if (old_size < 0) ok = false;
    for (DayNumber d = first; ok && d <= old_header.last_date && d >= first; d = static_cast<DayNumber>(d + 1)) {
        if (!is_weekday(d)) continue;
        if (progress) progress(d);
        DayRecord day;
        const PriceRecordAddress a = price_record_address(old_header.first_date, d);
        const bool stored = a.record >= 1 && (a.block - 1) * BLOCK_SIZE < old_size;
        if (stored && read_day_record(false, old, old_header.first_date, d, day) < 0) ok = false;
        if (ok && write_day_buffered(handle, first, d, day) != 0) ok = false;
    }
    reset_price_cache();
    dos_close(old);
    if (handle >= 0) {
        // The flush closes the work file; it is opened again to be written through.
        ok = flush_price_file(handle) == 0 && ok;
        handle = ok ? dos_open(work, DosAccess::read_write) : -1;
        ok = handle >= 0;
    }
    if (!ok) {
        if (handle >= 0) dos_close(handle);
        dos_delete(work);
        return PriceRewrite::failed;
    }
    return commit_and_replace(handle, work, path) ? PriceRewrite::done : PriceRewrite::failed;
}

}  // namespace tw
