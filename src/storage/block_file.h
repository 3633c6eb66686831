#pragma once
// Fixed-size records of the binary files (512-byte blocks, numbered from 1) and the
// little-endian field codecs every file layout is stated in.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {

constexpr int BLOCK_SIZE = 512;
using Block = uint8_t[BLOCK_SIZE];

// Each returns the byte count the file services reported (short at the end of a file,
// -1 on an error); a record number below 1 transfers nothing and gives -1.
long read_block(int handle, long block_number, void* buffer);
// Reads an open file from where it stands to its end into `bytes`. false when it holds
// more than `limit` bytes: reading then stops a little past the limit.
bool read_to_end(int handle, std::string& bytes, size_t limit);
long write_block(int handle, long block_number, const void* buffer);
long read_record(int handle, long record_number, void* buffer, int record_size);
long write_record(int handle, long record_number, const void* buffer, int record_size);

// The readers the history loads call for every day are inline.
inline uint16_t get_u16(const uint8_t* buf, int offset) {
    return static_cast<uint16_t>(buf[offset] + 256 * buf[offset + 1]);
}
// Sign-and-magnitude by bytes: a high byte of 0x80 or more marks a negative number.
int16_t get_s16(const uint8_t* buf, int offset);
void put_s16(uint8_t* buf, int offset, int value);
inline uint32_t get_u24(const uint8_t* buf, int offset) {
    return buf[offset] + 256u * buf[offset + 1] + 65536u * buf[offset + 2];
}
void put_u24(uint8_t* buf, int offset, uint32_t value);
uint32_t get_u32(const uint8_t* buf, int offset);
void put_u32(uint8_t* buf, int offset, uint32_t value);

// Plain fixed point (price files): integer part and ten-thousandths, each 16 bits, the
// fraction carrying the sign of the integer part (-1.25 is -1 and -2500). A value is
// written as its nearest ten-thousandth (halves away from zero), worked out in double:
// 12.7 is 12 and 7000, never 6999 from the single-precision 12.6999998.
inline float get_fixed_plain(const uint8_t* buf, int offset) {
    const auto t = static_cast<int16_t>(get_u16(buf, offset));
    const auto f = static_cast<int16_t>(get_u16(buf, offset + 2));
    return static_cast<float>(t + f / 10000.0);
}
void put_fixed_plain(uint8_t* buf, int offset, float value);
// The same value as a whole count of ten-thousandths ("units"): integer part x 10000 +
// fraction, both fields read as signed 16-bit numbers. Exact for every stored value,
// where a float above 2,048 cannot tell neighbouring ten-thousandths apart.
using FixedUnits = int32_t;
constexpr FixedUnits FIXED_UNITS_PER_ONE = 10000;
// The largest count the plain form holds: integer part 32767, fraction 9999.
constexpr FixedUnits FIXED_UNITS_MAX = 32767 * FIXED_UNITS_PER_ONE + 9999;
inline FixedUnits get_fixed_units(const uint8_t* buf, int offset) {
    const auto t = static_cast<int16_t>(get_u16(buf, offset));
    const auto f = static_cast<int16_t>(get_u16(buf, offset + 2));
    return static_cast<FixedUnits>(t) * FIXED_UNITS_PER_ONE + f;
}
// Writes a count in the plain form (held within -FIXED_UNITS_MAX .. FIXED_UNITS_MAX).
void put_fixed_units(uint8_t* buf, int offset, FixedUnits units);
// The nearest count of ten-thousandths of a double, halves away from zero; NaN gives 0,
// values beyond the plain form are held at its limits.
FixedUnits fixed_units_of(double value);
// The float a count reads back as (what get_fixed_plain gives for its bytes).
float fixed_units_value(FixedUnits units);
// Marked fixed point (portfolio files): byte 1 is 0xFF below 256.0. The reader clears
// the marker bytes in the caller's buffer as it goes.
float get_fixed4(uint8_t* buf, int offset);
void put_fixed4(uint8_t* buf, int offset, float value);
// The same field as an exact count of ten-thousandths, read without touching the buffer
// (what get_fixed4 reads, before it becomes a float) and written from a count.
FixedUnits get_fixed4_units(const uint8_t* buf, int offset);
void put_fixed4_units(uint8_t* buf, int offset, FixedUnits units);

// Copies the text without its NUL and fills with NULs up to width; a longer text is
// copied whole and nothing is filled.
void put_string_field(uint8_t* buf, int offset, const char* text, int width);
void put_string_raw(uint8_t* buf, int offset, const char* text);
// Copies up to width characters or a NUL, then NUL-terminates dest (width + 1 bytes).
void get_string_field(const uint8_t* buf, int offset, int width, char* dest);
// Right-justifies text in place with leading spaces up to width (at most 21).
void pad_left(char* text, int width);

}  // namespace tw
