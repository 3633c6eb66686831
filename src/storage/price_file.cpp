#include "storage/price_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/dos.h"
#include "platform/shared_read.h"
#include "storage/interrupted_work.h"

namespace tw {

const char PRICE_FILE_MARKER[6] = "ZKLVZ";

namespace {

// Header field offsets and widths.
constexpr int H_TICKER = 0, H_NAME = 8, H_TYPE = 44, H_MARKET = 45, H_FIRST = 47, H_LAST = 49, H_MARKER = 51,
              H_GROUP = 56, H_OPTIONS = 58, H_STATUS = 59, H_FIRST_TEXT = 60;

// The read cache shared by all price files: one block and its number (0 = none). The
// handle is remembered too, so that a read through another handle never takes the block
// of a different file; callers still reset it when they start on a file.
//
// A miss reads the neighbouring blocks in the same system call (READ_AHEAD_BLOCKS in all,
// toward the direction of the walk; the analysis walks back from the market date), and a
// later miss on one of them takes it from there instead of from the file. Only whole
// blocks are kept that way; a block the read did not fill goes the usual way, extension
// included. Every write of this file's code drops the blocks read ahead, so what a read
// returns is what it returned with the one block alone: the cached block itself stays as
// it was read, as before.
constexpr int READ_AHEAD_BLOCKS = 8;

struct ReadCache {
    Block data = {};
    long block = 0;
    int handle = 0;
    // Blocks ahead_first .. ahead_first + ahead_count - 1 of ahead_handle's file.
    uint8_t ahead[READ_AHEAD_BLOCKS * BLOCK_SIZE] = {};
    long ahead_first = 0;
    int ahead_count = 0;
    int ahead_handle = 0;
    // trading_index of the first date last asked about.
    DayNumber first_date = 0;
    int16_t first_index = 0;
    bool first_known = false;
} read_cache;

void drop_read_ahead() { read_cache.ahead_count = 0; }

uint64_t g_price_generation = 0;

// The buffered writer's state: a run of consecutive blocks held in memory and written
// back in one call, so a file filled in day order costs a few system calls, not two for
// every block. A block wholly past the end of the file starts as zeros without a read;
// writing the run from its first block leaves no hole in the file.
constexpr int WRITE_RUN_BLOCKS = 64;

struct WriteBuffer {
    uint8_t data[WRITE_RUN_BLOCKS * BLOCK_SIZE] = {};
    long block = 0;         // first block of the run (0 = none)
    int count = 0;          // blocks in the run
    bool past_end = false;  // the run's last block lay wholly past the end of the file
    int handle = 0;
    // The latest day written since the last flush; `wrote` tells whether there was one,
    // so that a flush never raises the header's last date to a day nobody wrote (the
    // start value lies in 1976, after the first days of files from the early 1970s).
    DayNumber latest = BUFFERED_WRITE_START_DAY;
    bool wrote = false;
    bool failed = false;
} write_buffer;

// Writes the run back; false when the write fell short. The run is empty afterwards.
bool write_run(WriteBuffer& w) {
    bool ok = true;
    if (w.block != 0 && w.count > 0) {
        const long bytes = static_cast<long>(w.count) * BLOCK_SIZE;
        ok = dos_seek(w.handle, (w.block - 1) * BLOCK_SIZE) >= 0 && dos_write(w.handle, w.data, bytes) == bytes;
    }
    w.block = 0;
    w.count = 0;
    w.past_end = false;
    return ok;
}

// Adds the block after the run's last one: read when it lies in the file (a partial last
// block keeps its bytes), zeros past the end. -1 when the read failed.
int append_run_block(WriteBuffer& w) {
    uint8_t* buffer = w.data + static_cast<size_t>(w.count) * BLOCK_SIZE;
    long got = 0;
    if (!w.past_end) {
        got = read_block(w.handle, w.block + w.count, buffer);
        if (got < 0) return -1;
        w.past_end = got < BLOCK_SIZE;
    }
    std::memset(buffer + got, 0, static_cast<size_t>(BLOCK_SIZE - got));
    ++w.count;
    return 0;
}

// Copies a header text of at most `width` bytes into a NUL-terminated field of dest_size.
void get_text(const uint8_t* block, int offset, int width, char* dest) {
    get_string_field(block, offset, width, dest);
}

// Puts text into a field of `width` bytes: at most width bytes are copied (never more, so
// a long text cannot run into the next field) and the rest is NUL-filled.
void put_text(uint8_t* block, int offset, const char* text, int width) {
    int n = 0;
    for (; n < width && text[n] != '\0'; ++n) block[offset + n] = static_cast<uint8_t>(text[n]);
    for (; n < width; ++n) block[offset + n] = 0;
}

void put_char(uint8_t* block, int offset, char c) { block[offset] = static_cast<uint8_t>(c); }

// A block past the end of the file: the file is extended up to and including `block`.
// `got` bytes of it came back from the short read (the start of a partial last block);
// those bytes are kept, and only the rest of that block and the blocks after it are
// zero. On return `buffer` holds block `block` as now stored. Returns 0 or -1.
int extend_to_block(int handle, long block, uint8_t* buffer, long got) {
    drop_read_ahead();
    long length = dos_seek_end(handle);
    if (length < 0) return -1;
    long full_blocks = length / BLOCK_SIZE;
    long partial = length % BLOCK_SIZE;
    if (block <= full_blocks) return -1;  // the block exists, yet the read came back short
    Block fill = {};
    long next = full_blocks + 1;
    if (partial > 0) {
        // The partial block: its bytes as on disk, then zeros.
        if (next == block && got == partial) {
            std::memcpy(fill, buffer, static_cast<size_t>(partial));
        } else if (read_block(handle, next, fill) != partial) {
            return -1;
        }
        std::memset(fill + partial, 0, static_cast<size_t>(BLOCK_SIZE - partial));
        if (write_block(handle, next, fill) != BLOCK_SIZE) return -1;
        if (next == block) {
            std::memcpy(buffer, fill, BLOCK_SIZE);
            return 0;
        }
        ++next;
        std::memset(fill, 0, BLOCK_SIZE);
    }
    for (; next <= block; ++next)
        if (write_block(handle, next, fill) != BLOCK_SIZE) return -1;
    std::memset(buffer, 0, BLOCK_SIZE);
    return 0;
}

// Reads a block, extending the file when it lies (wholly or partly) past the end.
int read_or_extend(int handle, long block, uint8_t* buffer) {
    long got = read_block(handle, block, buffer);
    if (got == BLOCK_SIZE) return 0;
    if (got < 0) return -1;
    return extend_to_block(handle, block, buffer, got);
}

// Gives block `block` of handle's file from the blocks read ahead, or reads it together
// with its neighbours: forward when the walk came from block - 1, otherwise backward (the
// block and those before it, down to block 2). True with the block in `buffer` when it
// came back whole; false leaves the block to read_or_extend.
bool take_read_ahead(int handle, long block, long previous, uint8_t* buffer) {
    ReadCache& c = read_cache;
    if (c.ahead_count > 0 && c.ahead_handle == handle && block >= c.ahead_first &&
        block < c.ahead_first + c.ahead_count) {
        std::memcpy(buffer, c.ahead + (block - c.ahead_first) * BLOCK_SIZE, BLOCK_SIZE);
        return true;
    }
    c.ahead_count = 0;
    long first = block;
    if (previous != block - 1) first = block - (READ_AHEAD_BLOCKS - 1) < 2 ? 2 : block - (READ_AHEAD_BLOCKS - 1);
    const long count = previous == block - 1 ? READ_AHEAD_BLOCKS : block - first + 1;
    if (first < 2 || dos_seek(handle, (first - 1) * BLOCK_SIZE) < 0) return false;
    const long got = dos_read(handle, c.ahead, count * BLOCK_SIZE);
    if (got < 0) return false;
    c.ahead_first = first;
    c.ahead_count = static_cast<int>(got / BLOCK_SIZE);
    c.ahead_handle = handle;
    if (block >= c.ahead_first + c.ahead_count) return false;
    std::memcpy(buffer, c.ahead + (block - first) * BLOCK_SIZE, BLOCK_SIZE);
    return true;
}

bool is_reserved_device(std::string_view name) {
    return name == "AUX" || name == "CON" || name == "PRN" || name == "NUL";
}

}  // namespace

PriceRecordAddress price_record_address(DayNumber first_date, DayNumber day) {
    PriceRecordAddress a;
    a.record = static_cast<long>(trading_index(day)) - trading_index(first_date) + 1;
    if (a.record < 1) return a;
    a.block = (a.record - 1) / DAY_RECORDS_PER_BLOCK + 2;
    a.offset = static_cast<int>((a.record - 1) % DAY_RECORDS_PER_BLOCK) * DAY_RECORD_SIZE;
    return a;
}

void decode_price_header(const uint8_t* block, PriceHeader& h) {
    h = PriceHeader{};
    get_text(block, H_TICKER, PRICE_TICKER_WIDTH, h.ticker);
    get_text(block, H_NAME, PRICE_NAME_WIDTH, h.name);
    h.type_code = static_cast<char>(block[H_TYPE]);
    get_text(block, H_MARKET, 2, h.market);
    h.first_date = get_s16(block, H_FIRST);
    h.last_date = get_s16(block, H_LAST);
    h.marker_ok = std::memcmp(block + H_MARKER, PRICE_FILE_MARKER, 5) == 0;
    get_text(block, H_GROUP, 2, h.group);
    h.options = static_cast<char>(block[H_OPTIONS]);
    h.status = static_cast<char>(block[H_STATUS]);
    get_text(block, H_FIRST_TEXT, 8, h.first_date_text);
}

void encode_price_header(const PriceHeader& h, uint8_t* block) {
    put_text(block, H_TICKER, h.ticker, PRICE_TICKER_WIDTH);
    put_text(block, H_NAME, h.name, PRICE_NAME_WIDTH);
    put_char(block, H_TYPE, h.type_code);
    put_text(block, H_MARKET, h.market, 2);
    put_s16(block, H_FIRST, h.first_date);
    put_s16(block, H_LAST, h.last_date);
    std::memcpy(block + H_MARKER, PRICE_FILE_MARKER, 5);
    put_text(block, H_GROUP, h.group, 2);
    put_char(block, H_OPTIONS, h.options);
    put_char(block, H_STATUS, h.status);
    put_text(block, H_FIRST_TEXT, h.first_date_text, 8);
}

float& day_price(DayRecord& day, DayPrice which) {
    return which == DayPrice::high ? day.high : which == DayPrice::low ? day.low : day.close;
}

float day_price(const DayRecord& day, DayPrice which) {
    return which == DayPrice::high ? day.high : which == DayPrice::low ? day.low : day.close;
}

bool day_price_is_stored(const DayRecord& day, DayPrice which) {
    return get_fixed_plain(day.stored[static_cast<int>(which)], 0) == day_price(day, which);
}

FixedUnits day_price_units(const DayRecord& day, DayPrice which) {
    if (day_price_is_stored(day, which)) return get_fixed_units(day.stored[static_cast<int>(which)], 0);
    return fixed_units_of(day_price(day, which));
}

void set_day_price(DayRecord& day, DayPrice which, FixedUnits units) {
    uint8_t* bytes = day.stored[static_cast<int>(which)];
    put_fixed_units(bytes, 0, units);
    day_price(day, which) = get_fixed_plain(bytes, 0);
}

void decode_day_record(const uint8_t* record, DayRecord& day) {
    for (int i = 0; i < 3; ++i) std::memcpy(day.stored[i], record + i * FIXED_FIELD_SIZE, FIXED_FIELD_SIZE);
    day.high = get_fixed_plain(record, 0);
    day.low = get_fixed_plain(record, 4);
    day.close = get_fixed_plain(record, 8);
    day.volume = static_cast<int32_t>(get_u24(record, 12));
}

void encode_day_record(const DayRecord& day, uint8_t* record) {
    for (DayPrice which : {DayPrice::high, DayPrice::low, DayPrice::close}) {
        const int i = static_cast<int>(which);
        if (day_price_is_stored(day, which))
            std::memcpy(record + i * FIXED_FIELD_SIZE, day.stored[i], FIXED_FIELD_SIZE);
        else put_fixed_plain(record, i * FIXED_FIELD_SIZE, day_price(day, which));
    }
    uint32_t v = day.volume < 0 ? 0u : static_cast<uint32_t>(day.volume);
    if (v > PRICE_VOLUME_MAX) v = PRICE_VOLUME_MAX;
    put_u24(record, 12, v);
}

namespace {

bool is_valid_ticker_text(std::string_view ticker) {
    if (ticker.empty() || ticker.size() > PRICE_TICKER_WIDTH) return false;
    int dashes = 0;
    for (size_t i = 0; i < ticker.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ticker[i]);
        if (c == '-') {
            if (i == 0 || ++dashes > 1) return false;
        } else if (!(c < 128 && std::isalnum(c))) {
            return false;
        }
    }
    return true;
}

// A reserved device name in any case ("aux", "Con").
bool is_reserved_device_any_case(std::string_view name) {
    if (name.size() != 3) return false;
    const char up[3] = {ascii_upper(name[0]), ascii_upper(name[1]), ascii_upper(name[2])};
    return is_reserved_device(std::string_view(up, 3));
}

}  // namespace

bool is_valid_ticker(const std::string& ticker) { return is_valid_ticker_text(ticker); }

namespace {

// price_file_name into `name`, whose room is reused; false (and empty) for no name.
bool price_file_name_into(const std::string& base, std::string& name) {
    name.clear();
    const size_t slash = base.find_last_of('\\');
    size_t cut = slash == std::string::npos ? 0 : slash + 1;
    // A drive without a folder ("C:IBM") keeps the drive in front of the ticker.
    if (cut == 0 && base.size() >= 2 && base[1] == ':') cut = 2;
    const std::string_view ticker = std::string_view(base).substr(cut);
    if (!is_valid_ticker_text(ticker)) return false;
    name.reserve(base.size() + 6);
    name = base;
    if (is_reserved_device_any_case(ticker)) name += "XX";
    name += ".DAT";
    return true;
}

}  // namespace

std::string price_file_name(const std::string& base) {
    std::string name;
    price_file_name_into(base, name);
    return name;
}

std::string price_file_partner(const std::string& ticker) {
    if (!is_valid_ticker(ticker)) return std::string();
    const std::string upper = ascii_upper(ticker);
    if (is_reserved_device(upper)) return upper + "XX";
    if (upper.size() == 5 && upper.compare(3, 2, "XX") == 0 && is_reserved_device(upper.substr(0, 3)))
        return upper.substr(0, 3);
    return std::string();
}

std::string price_file_path(const std::string& data_path, const std::string& ticker) {
    if (!is_valid_ticker(ticker)) return std::string();
    return price_file_name(data_path + ticker);
}

namespace {

// The size of a file, -1 when there is none.
long file_size_of(const std::string& path) {
    if (!dos_file_exists(path)) return -1;
    const int handle = dos_open(path, DosAccess::read);
    if (handle < 0) return -1;
    const long size = dos_seek_end(handle);
    dos_close(handle);
    return size;
}

}  // namespace

int create_price_file(const std::string& data_path, const std::string& ticker, const std::string& name,
                      DayNumber first_date, char type_code, const std::string& market, const std::string& group,
                      char options) {
    note_price_data_changed();
    drop_read_ahead();
    std::string path = price_file_path(data_path, ticker);
    if (path.empty()) return -1;
    // A new file is written whole under a work name and only then takes the ticker's
    // name, so a process killed on the way leaves no empty or headerless price file (one
    // would later be extended into a broken one). An empty file there counts as none.
    if (dos_is_link(path)) return -1;  // a link is never replaced, nor written through
    const std::string work = data_path + NEW_PRICE_WORK_FILE_NAME;
    const long existing = file_size_of(path);
    const bool in_place = existing > 0;
    if (!in_place && dos_file_exists(work)) dos_delete(work);
    int handle = in_place ? dos_create(path) : dos_create_truncate(work);
    if (handle < 0) return -1;
    auto give_up = [&]() {
        dos_close(handle);
        if (!in_place) dos_delete(work);
        return -1;
    };
    const PriceHeader h = new_price_header(ticker, name, first_date, type_code, market, group, options);
    // The header and the zero blocks after it in one write.
    uint8_t blocks[PRICE_FILE_INITIAL_BLOCKS * BLOCK_SIZE] = {};
    encode_price_header(h, blocks);
    if (dos_seek(handle, 0) < 0 || dos_write(handle, blocks, sizeof blocks) != static_cast<long>(sizeof blocks))
        return give_up();
    if (!in_place && (dos_commit(handle) != 0 || dos_replace(work, path) != 0)) return give_up();
    return handle;
}

PriceHeader new_price_header(const std::string& ticker, const std::string& name, DayNumber first_date,
                             char type_code, const std::string& market, const std::string& group, char options) {
    PriceHeader h;
    std::strncpy(h.ticker, ticker.c_str(), PRICE_TICKER_WIDTH);
    std::strncpy(h.name, name.c_str(), PRICE_NAME_WIDTH - 1);
    h.type_code = type_code;
    std::strncpy(h.market, market.c_str(), 2);
    h.first_date = first_date;
    h.last_date = first_date;
    std::strncpy(h.group, group.c_str(), 2);
    h.options = options;
    h.status = 'A';
    std::strncpy(h.first_date_text, format_date_text(first_date), 8);
    return h;
}

namespace {

// A day as the buffered writer stores it: a low above the high is exchanged with it and
// the close becomes their mean, to the nearest ten-thousandth (halves away from 0).
DayRecord as_buffered(const DayRecord& day) {
    DayRecord d = day;
    if (d.low > d.high) {
        std::swap(d.high, d.low);
        std::swap(d.stored[0], d.stored[1]);
        const int64_t sum = static_cast<int64_t>(day_price_units(d, DayPrice::high)) +
                            day_price_units(d, DayPrice::low);
        set_day_price(d, DayPrice::close, static_cast<FixedUnits>(sum >= 0 ? (sum + 1) / 2 : -((1 - sum) / 2)));
    }
    return d;
}

}  // namespace

void compose_new_price_file(const PriceHeader& header, const std::vector<NewPriceDay>& days,
                            std::vector<uint8_t>& image) {
    const DayNumber first = header.first_date;
    const long first_index = trading_index(first);
    long last_block = PRICE_FILE_INITIAL_BLOCKS;
    DayNumber latest = BUFFERED_WRITE_START_DAY;
    bool wrote = false;
    for (const NewPriceDay& d : days) {
        const long record = static_cast<long>(trading_index(d.day)) - first_index + 1;
        if (record < 1) continue;
        last_block = std::max(last_block, (record - 1) / DAY_RECORDS_PER_BLOCK + 2);
        if (!wrote || d.day > latest) latest = d.day;
        wrote = true;
    }
    image.assign(static_cast<size_t>(last_block) * BLOCK_SIZE, 0);
    PriceHeader h = header;
    if (wrote && h.last_date < latest) h.last_date = latest;
    encode_price_header(h, image.data());
    for (const NewPriceDay& d : days) {
        const long record = static_cast<long>(trading_index(d.day)) - first_index + 1;
        if (record < 1) continue;
        const size_t at = static_cast<size_t>((record - 1) / DAY_RECORDS_PER_BLOCK + 1) * BLOCK_SIZE +
                          static_cast<size_t>((record - 1) % DAY_RECORDS_PER_BLOCK) * DAY_RECORD_SIZE;
        encode_day_record(as_buffered(d.record), image.data() + at);
    }
}

namespace {

// Writes one image whole under a work name (a work file a stopped run left there is
// replaced); with `durable` it is synced on its own before the close. Nothing is left
// under the work name when anything fails.
bool write_work_file(const std::string& work, const std::vector<uint8_t>& image, bool durable) {
    return dos_write_new_file(work, image.data(), static_cast<long>(image.size()), durable, true) == 0;
}

}  // namespace

void place_new_price_files(const std::string& data_path, std::vector<NewPriceFile>& files) {
    note_price_data_changed();
    drop_read_ahead();
    for (NewPriceFile& f : files) f.placed = false;
    if (files.empty() || files.size() > static_cast<size_t>(NEW_PRICE_BATCH_FILES)) return;
    if (files.size() == 1) {
        // On its own: written and synced under the one work name, then put in place.
        NewPriceFile& f = files[0];
        const std::string work = data_path + NEW_PRICE_WORK_FILE_NAME;
        if (f.path.empty() || !write_work_file(work, f.image, true)) return;
        const int moved = f.replaces_empty ? dos_replace(work, f.path) : dos_rename_new(work, f.path);
        if (moved == 0) f.placed = true;
        else dos_delete(work);
        return;
    }
    DosFolderBatch folder(data_path);
    if (!folder.usable()) return;
    // The work names in use: a file whose image could not be written gives its name to
    // the next one, so the work files on disk are always the first ones.
    std::vector<std::string> work(files.size());
    int next = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = new_price_batch_work_name(next);
        if (files[i].path.empty() || files[i].replaces_empty) continue;
        if (folder.write_new_file(name, files[i].image.data(), static_cast<long>(files[i].image.size())) != 0)
            continue;
        work[i] = name;
        ++next;
    }
    if (next == 0) return;
    if (dos_commit_disk(data_path) != 0) {
        // Not known to be on the disk: none of them takes its name.
        for (const std::string& w : work)
            if (!w.empty()) folder.remove(w);
        return;
    }
    // The last one first (see the header): the renames of the round in that order.
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<size_t> which;
    for (size_t i = files.size(); i-- > 0;) {
        if (work[i].empty()) continue;
        const std::string& path = files[i].path;
        renames.emplace_back(work[i], path.substr(path.find_last_of('\\') + 1));
        which.push_back(i);
    }
    std::vector<bool> done;
    folder.rename_new(renames, done);
    for (size_t k = 0; k < which.size(); ++k) {
        if (done[k]) files[which[k]].placed = true;
        else folder.remove(renames[k].first);
    }
    // The names reach the disk before anything stored after them (the list's records)
    // can; a file made on its own keeps the single sync it always had.
    (void)dos_commit_folder(data_path);
    // An empty file left by an older program is replaced on its own.
    for (NewPriceFile& f : files)
        if (f.replaces_empty && !f.path.empty()) {
            std::vector<NewPriceFile> one(1);
            one[0] = std::move(f);
            place_new_price_files(data_path, one);
            f = std::move(one[0]);
        }
}

int open_price_file(const std::string& base, PriceHeader* header) {
    std::string path = price_file_name(base);
    if (path.empty()) return -1;
    int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return -1;
    if (header) {
        Block block = {};
        // A header cut short reads as far as it goes; the rest stays zero.
        if (read_block(handle, 1, block) < 0) {
            dos_close(handle);
            return -1;
        }
        decode_price_header(block, *header);
    }
    return handle;
}

bool read_price_file_header(const std::string& base, PriceHeader& header) {
    const int handle = open_price_file(base, &header);
    if (handle < 0) return false;
    dos_close(handle);
    return true;
}

int update_price_header(const std::string& base, const PriceHeader& texts, DayNumber* first_date,
                        DayNumber* last_date) {
    note_price_data_changed();
    drop_read_ahead();
    std::string path = price_file_name(base);
    if (path.empty()) return -1;
    int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return -1;
    Block block = {};
    long got = read_block(handle, 1, block);
    if (got < 0) {
        dos_close(handle);
        return -1;
    }
    if (got < BLOCK_SIZE) std::memset(block + got, 0, static_cast<size_t>(BLOCK_SIZE - got));
    // The texts are replaced; the dates stay those of the file.
    PriceHeader header = texts;
    header.first_date = get_s16(block, H_FIRST);
    header.last_date = get_s16(block, H_LAST);
    if (first_date) *first_date = header.first_date;
    if (last_date) *last_date = header.last_date;
    encode_price_header(header, block);
    long written = write_block(handle, 1, block);
    int closed = dos_close(handle);
    return written == BLOCK_SIZE && closed == 0 ? 0 : -1;
}

uint64_t price_data_generation() { return g_price_generation; }
void note_price_data_changed() { ++g_price_generation; }

void reset_price_cache() {
    read_cache.block = 0;
    read_cache.handle = 0;
    drop_read_ahead();
}

int read_day_record(bool force, int handle, DayNumber first_date, DayNumber day_number, DayRecord& day) {
    day = DayRecord{};
    if (handle == 0) {
        reset_price_cache();
        return 0;
    }
    if (handle < 0) return -1;
    ReadCache& c = read_cache;
    if (!c.first_known || c.first_date != first_date) {
        c.first_index = trading_index(first_date);
        c.first_date = first_date;
        c.first_known = true;
    }
    PriceRecordAddress a;
    a.record = static_cast<long>(trading_index(day_number)) - c.first_index + 1;
    if (a.record < 1) return 0;
    a.block = (a.record - 1) / DAY_RECORDS_PER_BLOCK + 2;
    a.offset = static_cast<int>((a.record - 1) % DAY_RECORDS_PER_BLOCK) * DAY_RECORD_SIZE;
    if (force || a.block != c.block || handle != c.handle) {
        const long previous = handle == c.handle ? c.block : 0;
        c.block = 0;
        if (force) drop_read_ahead();
        if (!take_read_ahead(handle, a.block, previous, c.data) && read_or_extend(handle, a.block, c.data) < 0)
            return -1;
        c.block = a.block;
        c.handle = handle;
    }
    decode_day_record(c.data + a.offset, day);
    return 1;
}

uint8_t* PriceFileWindow::buffer(size_t size) {
    if (size > capacity_) {
        // Room for the first read and a chart's window after it, so that a window is
        // seldom grown twice.
        const size_t grown = std::max(size, static_cast<size_t>(PRICE_WINDOW_FIRST_READ + 16) * BLOCK_SIZE);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
        if (capacity_ > 0) std::memcpy(bigger.get(), bytes_.get(), capacity_);
        bytes_ = std::move(bigger);
        capacity_ = grown;
    }
    return bytes_.get();
}

namespace {

// The read of a load through `read_at(offset, buffer, count)` (bytes read, fewer at the
// end of the file, or -1), straight into the window's buffer: the first call takes the
// file from its start, so the header and the first record blocks lie there as in the
// file; the second, when the window goes past them, puts the rest right after them.
// Only the bytes of the window that the file does not hold are zeroed. `extend_block` is
// set to the block the file must be extended up to (0: none).
template <class ReadAt>
PriceWindowRead read_window_through(ReadAt&& read_at, const PriceWindowRequest& request,
                                    const HolidayTable& holidays, PriceFileWindow& window, long& extend_block) {
    extend_block = 0;
    window.first_block = 0;
    window.block_count = 0;
    constexpr long FIRST_BLOCKS = PRICE_WINDOW_FIRST_READ;
    constexpr long FIRST_BYTES = FIRST_BLOCKS * BLOCK_SIZE;
    uint8_t* bytes = window.buffer(FIRST_BYTES);
    const long got = read_at(0, bytes, FIRST_BYTES);
    if (got < 0) return PriceWindowRead::no_file;  // a header that cannot be read does not open
    if (got < BLOCK_SIZE) std::memset(bytes + got, 0, static_cast<size_t>(BLOCK_SIZE - got));
    decode_price_header(bytes, window.header);
    const DayNumber first_date = window.header.first_date;
    const DayNumber last_date = window.header.last_date;
    if (request.newest < first_date || first_date == last_date) return PriceWindowRead::ok;  // no day is read
    // The newest record a load reads: that of the newest trading day from the first
    // date on; ten holidays and a weekend hold no more than a few weeks.
    DayNumber newest = request.newest;
    for (int guard = 0; guard < 64 && newest > first_date && !is_trading_day(newest, holidays); ++guard)
        newest = static_cast<DayNumber>(newest - 1);
    const long newest_record = is_trading_day(newest, holidays) ? price_record_address(first_date, newest).record
                                                                : 0;
    long top_record = newest_record;
    const DayNumber through = std::min(request.read_through, last_date);
    if (through > request.newest && through >= first_date)
        top_record = std::max(top_record, price_record_address(first_date, through).record);
    if (top_record < 1) return PriceWindowRead::ok;
    const long back = std::max(0L, request.records_back);
    const long bottom_record = request.whole ? 1 : std::max(1L, newest_record - back);
    const long first_block = (bottom_record - 1) / DAY_RECORDS_PER_BLOCK + 2;
    const long last_block = (top_record - 1) / DAY_RECORDS_PER_BLOCK + 2;
    window.first_block = first_block;
    window.block_count = last_block - first_block + 1;

    // Blocks up to FIRST_BLOCKS lie where the first call put them; the rest of the run
    // (from block `from`) goes right after them.
    const long from = std::max(first_block, FIRST_BLOCKS + 1);
    const long held_at = (std::min(first_block, FIRST_BLOCKS + 1) - 1) * BLOCK_SIZE;
    const long end = last_block <= FIRST_BLOCKS ? last_block * BLOCK_SIZE
                                                : FIRST_BYTES + (last_block - from + 1) * BLOCK_SIZE;
    bytes = window.buffer(static_cast<size_t>(end));
    window.hold_from(static_cast<size_t>(held_at));
    long file_bytes = got < FIRST_BYTES ? got : -1;  // -1: longer than the first call
    long filled = std::min(got, end);                // bytes of the buffer the file gave
    if (file_bytes < 0 && last_block > FIRST_BLOCKS) {
        const long want = end - FIRST_BYTES;
        long more = read_at((from - 1) * BLOCK_SIZE, bytes + FIRST_BYTES, want);
        if (more < 0) more = 0;  // read as days without data, as a failed block read is
        if (more < want) file_bytes = (from - 1) * BLOCK_SIZE + more;
        filled = FIRST_BYTES + more;
    }
    filled = std::max(filled, held_at);
    if (filled < end) std::memset(bytes + filled, 0, static_cast<size_t>(end - filled));
    // A file that ends before the newest block read is extended up to it with zero
    // blocks, as read_day_record extends it; the bytes held are those it then holds.
    if (file_bytes >= 0 && file_bytes < last_block * BLOCK_SIZE) extend_block = last_block;
    return PriceWindowRead::ok;
}

// The price file read by its host path as spelt, without the DOS services' lookup.
PriceWindowRead read_window_direct(const char* host_path, const PriceWindowRequest& request,
                                   const HolidayTable& holidays, PriceFileWindow& window, bool& missing) {
    SharedFileReader file;
    const SharedOpen opened = file.open(host_path);
    missing = opened == SharedOpen::missing;
    if (opened != SharedOpen::opened) return PriceWindowRead::no_file;
    return read_window_through(
        [&file](long offset, void* buffer, long count) { return file.read_at(offset, buffer, count); }, request,
        holidays, window, window.extend_block);
}

}  // namespace

PriceWindowRead read_price_window(const std::string& base, const PriceWindowRequest& request,
                                  PriceFileWindow& window) {
    window.extend_block = 0;
    // Each thread names its files in the same two strings, so a read allocates nothing.
    thread_local std::string path, host_path;
    if (!price_file_name_into(base, path)) return PriceWindowRead::no_file;
    // The name as spelt is one open and the reads; only a name stored in another spelling
    // pays for the DOS lookup.
    bool missing = false;
    dos_direct_host_path(path, host_path);
    PriceWindowRead result = read_window_direct(host_path.c_str(), request, holiday_table, window, missing);
    if (result == PriceWindowRead::ok || !missing) {
        if (result == PriceWindowRead::ok) finish_price_window(base, window);
        window.extend_block = 0;
        return result;
    }
    const int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return PriceWindowRead::no_file;
    long extend = 0;
    result = read_window_through(
        [handle](long offset, void* buffer, long count) {
            return dos_seek(handle, offset) < 0 ? -1L : dos_read(handle, buffer, count);
        },
        request, holiday_table, window, extend);
    if (extend > 0) {
        Block scratch = {};
        (void)extend_to_block(handle, extend, scratch, -1);
    }
    dos_close(handle);
    return result;
}

std::string price_window_host_path(const std::string& base) {
    const std::string path = price_file_name(base);
    return path.empty() ? std::string() : dos_direct_host_path(path);
}

PriceWindowRead read_price_window_shared(const std::string& host_path, const PriceWindowRequest& request,
                                         const HolidayTable& holidays, PriceFileWindow& window) {
    window.extend_block = 0;
    bool missing = false;
    return read_window_direct(host_path.c_str(), request, holidays, window, missing);
}

void finish_price_window(const std::string& base, const PriceFileWindow& window) {
    if (window.extend_block < 1) return;
    const std::string path = price_file_name(base);
    if (path.empty()) return;
    const int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return;
    const long length = dos_seek_end(handle);
    if (length >= 0 && length < window.extend_block * BLOCK_SIZE) {
        Block scratch = {};
        (void)extend_to_block(handle, window.extend_block, scratch, -1);
    }
    dos_close(handle);
}

long write_day_record(int handle, DayNumber first_date, DayNumber day_number, const DayRecord& day) {
    note_price_data_changed();
    drop_read_ahead();
    if (handle < 1) return -1;
    PriceRecordAddress a = price_record_address(first_date, day_number);
    if (a.record < 1) return 0;
    Block block = {};
    if (read_or_extend(handle, a.block, block) < 0) return -1;
    encode_day_record(day, block + a.offset);
    if (write_block(handle, a.block, block) != BLOCK_SIZE) return -1;
    // A day after the header's last date becomes the last date, as the buffered writer's
    // flush does; otherwise the readers, which stop at the last date, never see it.
    if (read_block(handle, 1, block) != BLOCK_SIZE) return -1;
    if (get_s16(block, H_LAST) < day_number) {
        put_s16(block, H_LAST, day_number);
        if (write_block(handle, 1, block) != BLOCK_SIZE) return -1;
    }
    return BLOCK_SIZE;
}

int write_day_buffered(int handle, DayNumber first_date, DayNumber day_number, const DayRecord& day) {
    note_price_data_changed();
    drop_read_ahead();
    if (handle < 1) return 0;
    PriceRecordAddress a = price_record_address(first_date, day_number);
    if (a.record < 1) return 0;
    WriteBuffer& w = write_buffer;
    if (!w.wrote || day_number > w.latest) w.latest = day_number;
    w.wrote = true;
    int status = 0;
    const bool in_run = handle == w.handle && w.block != 0 && a.block >= w.block && a.block < w.block + w.count;
    if (!in_run) {
        if (handle == w.handle && w.block != 0 && a.block == w.block + w.count && w.count < WRITE_RUN_BLOCKS) {
            if (append_run_block(w) < 0) {
                w.failed = true;
                return -1;
            }
        } else {
            if (!write_run(w)) {
                w.failed = true;
                status = -1;
            }
            if (read_or_extend(handle, a.block, w.data) < 0) {
                w.failed = true;
                return -1;
            }
            w.block = a.block;
            w.count = 1;
            w.handle = handle;
        }
    }
    encode_day_record(as_buffered(day), w.data + (a.block - w.block) * BLOCK_SIZE + a.offset);
    return status;
}

int flush_price_file(int handle) {
    note_price_data_changed();
    drop_read_ahead();
    WriteBuffer& w = write_buffer;
    bool ok = !w.failed;
    if (!write_run(w)) ok = false;
    if (handle > 0) {
        Block block = {};
        if (read_block(handle, 1, block) == BLOCK_SIZE) {
            // After a failed block write the days may not all be on disk: the last date
            // stays where it was, so the header never claims a day that was not written.
            if (ok && w.wrote && get_s16(block, H_LAST) < w.latest) {
                put_s16(block, H_LAST, w.latest);
                if (write_block(handle, 1, block) != BLOCK_SIZE) ok = false;
            }
        } else {
            ok = false;
        }
        if (dos_close(handle) != 0) ok = false;
    }
    w.block = 0;
    w.handle = 0;
    w.latest = BUFFERED_WRITE_START_DAY;
    w.wrote = false;
    w.failed = false;
    return ok ? 0 : -1;
}

}  // namespace tw
