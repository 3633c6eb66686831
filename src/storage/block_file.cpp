/*
 * Moves fixed-size records between an open file and memory, and turns numbers and texts into the
 * byte fields inside them. Record transfers seek to an offset worked out from a number that starts
 * at 1, and block transfers are the same with a size of 512. The fixed-point writers meet in
 * put_fixed_units, which splits a count of ten-thousandths into two 16-bit fields. The marked form
 * then lays 0xFF over byte 1, and its readers take that off before decoding. Nothing is kept
 * between calls except the position of the file handle.
 */
#include "storage/block_file.h"

#include <cmath>
#include <cstring>

#include "platform/dos.h"

namespace tw {

// A record number below 1 (or a failed seek) has no place in the file: reading or
// writing at whatever position the handle was left at would take or overwrite the wrong
// bytes, so nothing is transferred and the count is -1.
long read_record(int handle, long record_number, void* buffer, int record_size) {
    if (record_number < 1 || record_size < 1) return -1;
    // Record 1 starts at byte 0, so record 3 of 512 bytes starts at byte 1024.
    if (dos_seek(handle, (record_number - 1) * record_size) < 0) return -1;
    return dos_read(handle, buffer, record_size);
}

long write_record(int handle, long record_number, const void* buffer, int record_size) {
    if (record_number < 1 || record_size < 1) return -1;
    if (dos_seek(handle, (record_number - 1) * record_size) < 0) return -1;
    return dos_write(handle, buffer, record_size);
}

// New bytes are appended: what the string already holds stays and counts toward the limit.
bool read_to_end(int handle, std::string& bytes, size_t limit) {
    char buffer[65536];
    for (;;) {
        const long n = dos_read(handle, buffer, sizeof buffer);
        if (n <= 0) return true;
        bytes.append(buffer, static_cast<size_t>(n));
        // Tested after the append, so the string can end up to one buffer (65536 bytes) past the
        // limit.
        if (bytes.size() > limit) return false;
    }
}

long read_block(int handle, long block_number, void* buffer) {
    return read_record(handle, block_number, buffer, BLOCK_SIZE);
}

long write_block(int handle, long block_number, const void* buffer) {
    return write_record(handle, block_number, buffer, BLOCK_SIZE);
}

int16_t get_s16(const uint8_t* buf, int offset) {
    int b0 = buf[offset], b1 = buf[offset + 1];
    // Up to 0x7F the high byte is plain little-endian: 2C 01 is 44 + 256 = 300.
    if (b1 <= 0x7F) return static_cast<int16_t>(b0 + 256 * b1);
    int v = -((256 - b1) * 256 + (256 - b0));
    return static_cast<int16_t>(v);
}

void put_s16(uint8_t* buf, int offset, int value) {
    if (value >= 0) {
        buf[offset] = static_cast<uint8_t>(value % 256);
        buf[offset + 1] = static_cast<uint8_t>((value / 256) % 256);
    } else {
        int m = -value;
        buf[offset] = static_cast<uint8_t>((256 - m % 256) % 256);
        buf[offset + 1] = static_cast<uint8_t>((256 - (m / 256) % 256) % 256);
    }
}

// Bits above the lowest 24 are dropped, so the value must be below 16777216 to be kept whole.
void put_u24(uint8_t* buf, int offset, uint32_t value) {
    buf[offset] = static_cast<uint8_t>(value);
    buf[offset + 1] = static_cast<uint8_t>(value >> 8);
    buf[offset + 2] = static_cast<uint8_t>(value >> 16);
}

uint32_t get_u32(const uint8_t* buf, int offset) {
    // The unsigned factors keep a top byte of 0x80 or more from overflowing a signed int.
    return buf[offset] + 256u * buf[offset + 1] + 65536u * buf[offset + 2] + 16777216u * buf[offset + 3];
}

void put_u32(uint8_t* buf, int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) buf[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_fixed_plain(uint8_t* buf, int offset, float value) {
    put_fixed_units(buf, offset, fixed_units_of(value));
}

void put_fixed_units(uint8_t* buf, int offset, FixedUnits units) {
    // Held to the limits before the split, because the integer part has to fit a signed 16-bit
    // field.
    if (units > FIXED_UNITS_MAX) units = FIXED_UNITS_MAX;
    if (units < -FIXED_UNITS_MAX) units = -FIXED_UNITS_MAX;
    // Both parts truncate toward zero, so the fraction has the sign of the whole value.
    put_s16(buf, offset, units / FIXED_UNITS_PER_ONE);
    put_s16(buf, offset + 2, units % FIXED_UNITS_PER_ONE);
}

FixedUnits fixed_units_of(double value) {
    // NaN fails both limit tests below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value)) return 0;
    const double scaled = value * FIXED_UNITS_PER_ONE;
    // The limits are tested on the double, since casting a value outside the 32-bit range is
    // undefined.
    if (scaled >= FIXED_UNITS_MAX) return FIXED_UNITS_MAX;
    if (scaled <= -FIXED_UNITS_MAX) return -FIXED_UNITS_MAX;
    return static_cast<FixedUnits>(std::round(scaled));  // halves away from zero
}

// Uses the same sum as get_fixed_plain, so both give the same float. The remainder has the sign of
// the count: -12500 splits into -1 and -2500, which add up to -1.25.
float fixed_units_value(FixedUnits units) {
    const int t = units / FIXED_UNITS_PER_ONE;
    const int f = units % FIXED_UNITS_PER_ONE;
    return static_cast<float>(t + f / 10000.0);
}

float get_fixed4(uint8_t* buf, int offset) {
    // This changes the caller's buffer: a block written back after the read would go out without
    // its markers. Reading the field again still gives the same value.
    if (buf[offset + 1] == 0xFF) buf[offset + 1] = 0;
    if (buf[offset + 2] == 0) buf[offset + 3] = 0;
    return get_fixed_plain(buf, offset);
}

void put_fixed4(uint8_t* buf, int offset, float value) { put_fixed4_units(buf, offset, fixed_units_of(value)); }

FixedUnits get_fixed4_units(const uint8_t* buf, int offset) {
    uint8_t field[4];
    std::memcpy(field, buf + offset, sizeof field);
    // The two marker rules must stay the same as in get_fixed4, or one field would give different
    // values as a float and as a count.
    if (field[1] == 0xFF) field[1] = 0;
    if (field[2] == 0) field[3] = 0;
    return get_fixed_units(field, 0);
}

void put_fixed4_units(uint8_t* buf, int offset, FixedUnits units) {
    // The plain form goes first because the marker replaces the high byte of the integer part,
    // which is 0 for 0 to 255. 127000 units (12.7) become 0C 00 58 1B, then 0C FF 58 1B.
    put_fixed_units(buf, offset, units);
    // The marker goes on every value whose stored integer part is below 256 (a value
    // that rounds up to 256 is stored as 256 and has no marker).
    if (units < 256 * FIXED_UNITS_PER_ONE) buf[offset + 1] = 0xFF;
}

void put_string_field(uint8_t* buf, int offset, const char* text, int width) {
    size_t n = std::strlen(text);
    std::memcpy(buf + offset, text, n);
    for (int i = static_cast<int>(n); i < width; ++i) buf[offset + i] = 0;
}

// Writes neither a NUL nor a fill, so the bytes after the text stay as they were.
void put_string_raw(uint8_t* buf, int offset, const char* text) {
    std::memcpy(buf + offset, text, std::strlen(text));
}

void get_string_field(const uint8_t* buf, int offset, int width, char* dest) {
    int i = 0;
    // The width is tested before the byte is read, so a field filled to its width without a NUL is
    // not read past its end.
    for (; i < width && buf[offset + i] != 0; ++i) dest[i] = static_cast<char>(buf[offset + i]);
    dest[i] = '\0';
}

void pad_left(char* text, int width) {
    int n = static_cast<int>(std::strlen(text));
    if (n >= width) return;
    int shift = width - n;
    // The old and new places overlap, hence memmove; the extra byte carries the NUL along. "42" at
    // width 5 moves by 3, and the buffer must hold width + 1 bytes.
    std::memmove(text + shift, text, static_cast<size_t>(n) + 1);
    std::memset(text, ' ', static_cast<size_t>(shift));
}

}  // namespace tw
