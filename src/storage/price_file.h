#pragma once
// Security price files: one block file per security ("<data path><ticker>.DAT"), a header
// block and one 15-byte record per trading day from the file's first date on, addressed
// directly by trading-day index.
//
// Block 1, the header:
//   offset width  content
//        0     8  ticker symbol, NUL-filled
//        8    36  security name (at most 35 characters and a NUL)
//       44     1  security type code
//       45     2  market or exchange code
//       47     2  first date: DayNumber of record 1 (put_s16/get_s16); set only on creation
//       49     2  last date: latest day for which data has been stored
//       51     5  file marker "ZKLVZ" (no NUL)
//       56     2  user group code
//       58     1  options flag ("Y" or "N")
//       59     1  status ("A" active, "I" inactive)
//       60     8  first date as text "MM/DD/YY" (informational)
//       68   444  reserved, zero
//
// Blocks 2 on: 34 day records at offsets 0, 15, ..., 495; bytes 510-511 unused (zero).
//   Day record: high (0, 4), low (4, 4), close (8, 4) in plain fixed point (integer part,
//   then fraction x 10000, 16 bits each); volume in hundreds (12, 3) as 24 bits.
//   A price is written as its nearest ten-thousandth; a price that is carried through
//   unchanged keeps the four bytes it was read with (see DayRecord).
//
// Addressing: record k = trading_index(day) - trading_index(first) + 1 lies in block
// (k - 1) / 34 + 2 at offset ((k - 1) % 34) * 15. Saturday and Sunday share the record of
// the following Monday; holidays have records of their own. A record of zero bytes is a
// day without data: reading past the end of a file extends it with zero blocks.
//
// Every byte read from a price file is untrusted: a header's dates only choose a record
// position; the extension of a short file keeps the bytes of a partial last block.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/block_file.h"
#include "storage/calendar.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw {

constexpr int DAY_RECORD_SIZE = 15;
constexpr int DAY_RECORDS_PER_BLOCK = 34;
constexpr int PRICE_FILE_INITIAL_BLOCKS = 5;
constexpr int PRICE_TICKER_WIDTH = 8;
constexpr int PRICE_NAME_WIDTH = 36;
constexpr uint32_t PRICE_VOLUME_MAX = 16777215;
// The latest day written by the buffered writer goes back here (17 September 1976) after
// each flush; a flush raises the header's last date only to a day that was written.
constexpr DayNumber BUFFERED_WRITE_START_DAY = -1200;
extern const char PRICE_FILE_MARKER[6];  // "ZKLVZ"

// The header block's fields; texts NUL-terminated.
struct PriceHeader {
    char ticker[PRICE_TICKER_WIDTH + 1] = {};
    char name[PRICE_NAME_WIDTH + 1] = {};
    char type_code = 0;
    char market[3] = {};
    DayNumber first_date = 0;
    DayNumber last_date = 0;
    char group[3] = {};
    char options = 0;
    char status = 0;
    char first_date_text[9] = {};
    bool marker_ok = false;  // bytes 51-55 hold "ZKLVZ"
};

// One day. The analysis works on the floats. `stored` holds the four bytes of each price
// as the record had them (decode_day_record fills it): the encoder writes those bytes
// again for every price whose float is still the one they read as, so a day copied or
// rewritten without a change keeps its bytes exactly, even where the float cannot tell
// neighbouring ten-thousandths apart. A price changed through the float is written from
// it; set_day_price gives a price an exact value of its own.
enum class DayPrice { high = 0, low = 1, close = 2 };
constexpr int FIXED_FIELD_SIZE = 4;

struct DayRecord {
    float high = 0, low = 0, close = 0;
    int32_t volume = 0;  // hundreds of shares
    uint8_t stored[3][FIXED_FIELD_SIZE] = {};
};

float& day_price(DayRecord& day, DayPrice which);
float day_price(const DayRecord& day, DayPrice which);
// The price as the encoder will write it, in ten-thousandths.
FixedUnits day_price_units(const DayRecord& day, DayPrice which);
// Sets a price to an exact count of ten-thousandths (its float follows).
void set_day_price(DayRecord& day, DayPrice which, FixedUnits units);
// Whether the price goes out as its stored bytes (its float is still the one they give).
bool day_price_is_stored(const DayRecord& day, DayPrice which);

// Where a day's record lies. record < 1: the day is before the first date (no record).
struct PriceRecordAddress {
    long record = 0;
    long block = 0;
    int offset = 0;
};
PriceRecordAddress price_record_address(DayNumber first_date, DayNumber day);

// Header and record codecs on a 512-byte block (decode reads only the block).
void decode_price_header(const uint8_t* block, PriceHeader& header);
void encode_price_header(const PriceHeader& header, uint8_t* block);
void decode_day_record(const uint8_t* record, DayRecord& day);
// The float of a price from its whole count of ten-thousandths (get_fixed_units of its
// field): the float get_fixed_plain gives for the same bytes, for every one of the 2^32
// pairs of fields, with a multiplication where get_fixed_plain divides. The loads
// decode their days with it.
inline float price_of_units(FixedUnits units) {
#if defined(__SSE2__)
    // The same two conversions and multiplication, each into a register cleared first: a
    // scalar conversion keeps the rest of its target register, which would chain each
    // day's decode in a loop to the day before.
    const __m128d count = _mm_cvtsi32_sd(_mm_setzero_pd(), units);
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_mul_sd(count, _mm_set_sd(0.0001))));
#else
    return static_cast<float>(static_cast<double>(units) * 0.0001);
#endif
}
// Each price from its stored bytes while its float is unchanged, otherwise as its
// nearest ten-thousandth; the volume saturates at 0 and PRICE_VOLUME_MAX.
void encode_day_record(const DayRecord& day, uint8_t* record);

// A ticker that may become a file name: 1 to 8 letters and digits with at most one "-",
// not in the first position.
bool is_valid_ticker(const std::string& ticker);
// The file name of a base name (data path and ticker, "C:\ORV\DATA\IBM"): "XX" appended
// when the part after the last backslash is exactly "AUX", "CON", "PRN" or "NUL", then
// ".DAT". Empty when that part is not a valid ticker.
std::string price_file_name(const std::string& base);
// The other ticker whose price file has the same name ("CONXX" for "CON" and the other way
// round: the reserved device names get "XX" added), or "" when there is none.
std::string price_file_partner(const std::string& ticker);
// The data path (ending with a backslash) followed by the ticker, as above.
std::string price_file_path(const std::string& data_path, const std::string& ticker);

// Creates (without truncating) and opens the file; blocks 1 to 5 zero, then the header
// with first date = last date, the marker, status "A" and the first date as text.
// Returns the open handle (the caller closes it), or -1 (bad ticker, cannot open, a
// failed write: then the handle is closed, and a file that did not exist before is
// removed again). A file that did not exist (or was empty) is written whole under a work
// name first and appears under its own name only with its header.
int create_price_file(const std::string& data_path, const std::string& ticker, const std::string& name,
                      DayNumber first_date, char type_code, const std::string& market, const std::string& group,
                      char options);
// The header create_price_file writes: the texts cut to their fields, first date = last
// date, status "A", the first date as text.
PriceHeader new_price_header(const std::string& ticker, const std::string& name, DayNumber first_date,
                             char type_code, const std::string& market, const std::string& group, char options);

// One day for a new file's image.
struct NewPriceDay {
    DayNumber day = 0;
    DayRecord record;
};
// The bytes of a new price file holding `days` (in day order), exactly as
// create_price_file followed by write_day_buffered for each day and flush_price_file
// leave the file: the header with its last date raised to the latest day written, at
// least PRICE_FILE_INITIAL_BLOCKS blocks, and every block up to that of the latest record.
// Touches nothing but its arguments, so it may run on any thread.
void compose_new_price_file(const PriceHeader& header, const std::vector<NewPriceDay>& days,
                            std::vector<uint8_t>& image);

// New price files put in place together. Each file's whole image is written in one call
// under a work name of its own in the data path; one sync of the disk then makes every
// image durable; then each work file takes its price file's name, the last one first (so
// a stopped batch leaves only work files from the first work name on, which the next
// start deletes); then one sync of the folder keeps the names, so nothing stored after
// (the security list's records) can outlast its price file. A file never appears under
// its own name unless whole. A batch of one file is written under
// NEW_PRICE_WORK_FILE_NAME and synced on its own (its name is not synced apart).
struct NewPriceFile {
    std::string path;             // the price file (price_file_path)
    std::vector<uint8_t> image;   // compose_new_price_file
    bool replaces_empty = false;  // an empty file of that name is there and is replaced
    bool placed = false;          // set by place_new_price_files: the file is in place
};
// At most NEW_PRICE_BATCH_FILES files (interrupted_work.h). A file that could not be
// written or put in place keeps placed false, and no work file of it is left.
void place_new_price_files(const std::string& data_path, std::vector<NewPriceFile>& files);

// Opens the file of a base name for reading and writing; the header into *header when
// given. Returns the open handle (the caller closes it), or -1 when the file does not
// exist or cannot be opened.
int open_price_file(const std::string& base, PriceHeader* header = nullptr);
// The header of the file of a base name, read through open_price_file and the file
// closed again. false when it does not open.
[[nodiscard]] bool read_price_file_header(const std::string& base, PriceHeader& header);
// Rewrites the text fields of the header (ticker, name, type, market, marker, group,
// options, status, first-date text) from `texts`, keeping the numeric dates, which are
// returned in *first_date / *last_date. Opens and closes the file. Returns 0, or -1 when
// the file cannot be opened, its header cannot be read or the write fails.
int update_price_header(const std::string& base, const PriceHeader& texts, DayNumber* first_date = nullptr,
                        DayNumber* last_date = nullptr);

// Counts the changes this program made to price files: every write of this module
// except the zero blocks a read adds past the end (they change no day). A result worked
// out from price files stays good while the count stays the same; code that renames or
// deletes price files calls note_price_data_changed.
uint64_t price_data_generation();
void note_price_data_changed();

// Reads a day through the one-block cache shared by all price files. A handle of 0 only
// empties the cache. `force` rereads the block even when it is cached. A block past the
// end of the file extends the file with zero blocks up to it. Returns 1 with the record,
// 0 when the day is before the first date (or handle 0), -1 when the block could not be
// read or the extension failed; `day` is all zero unless 1 is returned.
int read_day_record(bool force, int handle, DayNumber first_date, DayNumber day_number, DayRecord& day);
// Empties the read cache (the same as a read with handle 0).
void reset_price_cache();

// The bytes a history load works from, read from the file in as few calls as it allows:
// the header and a run of consecutive record blocks. Blocks the file does not hold read
// as zeros. A load decodes its days from here, on any thread, touching nothing else.
// A window that is read again keeps its buffer, so a caller that reuses one window for
// many files allocates nothing per file.
struct PriceFileWindow {
    PriceHeader header;
    long first_block = 0;  // the first record block held (2 or later; 0: none)
    long block_count = 0;  // record blocks held
    // The shared read cannot write: the block the file is to be extended up to (0: none),
    // which finish_price_window does on the run's thread.
    long extend_block = 0;
    // The record bytes of record `record` (from 1), or nullptr when its block is not held.
    const uint8_t* record_bytes(long record) const {
        if (record < 1) return nullptr;
        const long block = (record - 1) / DAY_RECORDS_PER_BLOCK + 2;
        if (block < first_block || block >= first_block + block_count) return nullptr;
        return block_bytes(block) + ((record - 1) % DAY_RECORDS_PER_BLOCK) * DAY_RECORD_SIZE;
    }
    // The bytes of held block `block` (first_block .. first_block + block_count - 1).
    const uint8_t* block_bytes(long block) const {
        return bytes_.get() + held_at_ + static_cast<size_t>(block - first_block) * BLOCK_SIZE;
    }

    // For the reader: the buffer, grown to at least `size` bytes (what it held is kept),
    // and where in it first_block's bytes start.
    uint8_t* buffer(size_t size);
    void hold_from(size_t offset) { held_at_ = offset; }

private:
    std::unique_ptr<uint8_t[]> bytes_;  // not zeroed: the reader writes what it holds
    size_t capacity_ = 0;
    size_t held_at_ = 0;  // offset of first_block's bytes in bytes_
};

// What a load reads of a price file: the records from `records_back` records before the
// record of `newest` up to that of `newest` (the newest trading day from the first date
// to `newest`, found with the holiday table), or from the first record when `whole`.
struct PriceWindowRequest {
    DayNumber newest = 0;
    long records_back = 0;
    bool whole = false;
    // The records up to this day are read too when it is later (never extending the file
    // for them): the track record's forward closes.
    DayNumber read_through = 0;
};

enum class PriceWindowRead { ok, no_file, failed };
// Opens the file of a base name, reads its header and the records asked for, and closes
// it. The file is opened by its host path as spelt through the shared read path (one
// open, no status call: see shared_read.h for what it refuses); only a name missing as
// spelt goes through the DOS services, whose lookup ignores case. The first call takes
// the header together with the first record blocks (PRICE_WINDOW_FIRST_READ blocks in
// all), so a file of up to about two years of days is read in one call; a longer one
// takes one more call for the window. A file that ends before the block of the newest
// record is extended with zero blocks up to it (through the DOS services), as a read of
// that day through read_day_record extends it, unless the first date is after `newest`
// or equals the last date (a load reads no day then).
constexpr int PRICE_WINDOW_FIRST_READ = 16;
[[nodiscard]] PriceWindowRead read_price_window(const std::string& base, const PriceWindowRequest& request,
                                                PriceFileWindow& window);

// The same read on a worker thread, through the shared read path of the virtual PC (no
// DOS state), with the holidays of `holidays`. The run's thread names the file
// (price_window_host_path: the host path as spelt, no lookup) and afterwards calls
// finish_price_window, which extends a short file as read_price_window would have. no_file
// when the file does not open as spelt: the run's thread then reads it with
// read_price_window, whose lookup ignores case.
std::string price_window_host_path(const std::string& base);
[[nodiscard]] PriceWindowRead read_price_window_shared(const std::string& host_path,
                                                       const PriceWindowRequest& request,
                                                       const HolidayTable& holidays, PriceFileWindow& window);
void finish_price_window(const std::string& base, const PriceFileWindow& window);

// Writes one day into its block (read, extended when short, changed, written back),
// leaving the read cache alone, and raises the header's last date to the day when the
// day is later (so a day entered by hand is read like any other). Returns the byte count
// of the block write (512), 0 when the day is before the first date, -1 on a failure.
long write_day_record(int handle, DayNumber first_date, DayNumber day_number, const DayRecord& day);

// The block-buffered writer for a file filled in day order: consecutive blocks are held
// (up to 64) and written back together when a day falls outside them and at the flush;
// blocks past the end of the file are not read. A low above the high is exchanged with
// it (each keeps its bytes) and the close becomes their mean, to the nearest
// ten-thousandth. Returns 0 (also for a skipped day or a handle
// below 1), -1 when writing back the held blocks or reading the day's block failed (the
// failure is also remembered for the flush).
int write_day_buffered(int handle, DayNumber first_date, DayNumber day_number, const DayRecord& day);
// Writes the buffered block, raises the header's last date to the latest day written
// since the last flush when that is later (nothing written, or a block write failed: the
// date stays), closes the
// handle and resets the writer. Returns 0, or -1 when any
// write since the last flush failed.
int flush_price_file(int handle);

}  // namespace tw
