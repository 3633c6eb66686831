/*
 * Converts security and account records between structs of text buffers and 128-byte images, and
 * passes the same buffers to the keyed file commands. Each operation first builds an array of
 * pointers into a record, then walks it together with that list's offset table, where the distance
 * between neighbouring entries is a field's width. One set of helpers therefore serves both
 * layouts. The file also builds the base names of the lists and of an account's files.
 */
#include "storage/records.h"

#include <cstring>

#include "storage/keyed_file.h"

namespace tw {

std::string security_list_base_name(const std::string& data_path) { return data_path + SECURITY_LIST_NAME; }

std::string account_list_base_name(const std::string& data_path) { return data_path + ACCOUNT_LIST_NAME; }

// The order must match SECURITY_FIELD_OFFSETS, since the helpers pair buffer and offset by index
// alone. The pointers lead into r itself and are valid only as long as it lives.
void security_fields(SecurityRecord& r, char* f[SECURITY_FIELD_COUNT + 1]) {
    f[0] = nullptr;
    f[1] = r.ticker;
    f[2] = r.name;
    f[3] = r.type;
    f[4] = r.market;
    f[5] = r.group;
    f[6] = r.options;
    f[7] = r.status;
    f[8] = r.first_date;
}

void account_fields(AccountRecord& r, char* f[ACCOUNT_FIELD_COUNT + 1]) {
    f[0] = nullptr;
    f[1] = r.code;
    f[2] = r.description;
    f[3] = r.broker;
    f[4] = r.principal_protect;
    f[5] = r.profit_protect;
    f[6] = r.protect_trigger;
}

namespace {

// Each buffer is width + 1 bytes; whatever the caller wrote, the last byte ends it.
void terminate_fields(char** f, int count, const int* offsets) {
    // For the security name the offsets 8 and 43 give width 35, so the NUL goes into the last byte
    // of name[36].
    for (int i = 1; i <= count; ++i) f[i][offsets[i + 1] - offsets[i]] = '\0';
}

void to_bytes(char** f, int count, const int* offsets, unsigned char* out, int length) {
    // Clearing first gives short fields their NUL padding and sets the bytes that belong to no
    // field to zero.
    std::memset(out, 0, static_cast<size_t>(length));
    for (int i = 1; i <= count; ++i) {
        int width = offsets[i + 1] - offsets[i];
        // Copying ends at the first NUL, so leftovers behind it in the buffer stay out of the
        // image. A field of full width is stored without a NUL.
        size_t len = strnlen(f[i], static_cast<size_t>(width));
        std::memcpy(out + offsets[i], f[i], len);
    }
}

void from_bytes(char** f, int count, const int* offsets, const unsigned char* bytes) {
    for (int i = 1; i <= count; ++i) {
        int width = offsets[i + 1] - offsets[i];
        std::memcpy(f[i], bytes + offsets[i], static_cast<size_t>(width));
        // A stored field that fills its width brings no NUL of its own; the buffer's extra byte
        // holds it.
        f[i][width] = '\0';
    }
}

}  // namespace

bool is_valid_account_code(const std::string& code) {
    // Five is the width of the code field, and with the three-letter prefix it keeps the file name
    // within eight characters.
    if (code.empty() || code.size() > 5) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string portfolio_base_name(const std::string& data_path, const std::string& code) {
    // Callers must test for the empty result before they add an extension or open anything.
    if (!is_valid_account_code(code)) return "";
    return data_path + PORTFOLIO_FILE_PREFIX + code;
}

int security_list_command(char command, char* key, int key_size, SecurityRecord& record) {
    char* f[SECURITY_FIELD_COUNT + 1];
    security_fields(record, f);
    terminate_fields(f, SECURITY_FIELD_COUNT, SECURITY_FIELD_OFFSETS);
    int r = keyed_file_command(command, key, key_size, SECURITY_FIELD_COUNT, f, SECURITY_FIELD_OFFSETS,
                               keyed_field_map, SECURITY_RECORD_LENGTH);
    // Repeated because the command may have filled the buffers; it is done whatever the result,
    // which is returned unchanged.
    terminate_fields(f, SECURITY_FIELD_COUNT, SECURITY_FIELD_OFFSETS);
    return r;
}

int account_list_command(char command, char* key, int key_size, AccountRecord& record) {
    char* f[ACCOUNT_FIELD_COUNT + 1];
    account_fields(record, f);
    terminate_fields(f, ACCOUNT_FIELD_COUNT, ACCOUNT_FIELD_OFFSETS);
    int r = keyed_file_command(command, key, key_size, ACCOUNT_FIELD_COUNT, f, ACCOUNT_FIELD_OFFSETS,
                               keyed_field_map, ACCOUNT_RECORD_LENGTH);
    terminate_fields(f, ACCOUNT_FIELD_COUNT, ACCOUNT_FIELD_OFFSETS);
    return r;
}

void security_record_to_bytes(const SecurityRecord& record, unsigned char out[SECURITY_RECORD_LENGTH]) {
    // security_fields needs a record it may hand out writable pointers to, so the const argument
    // is copied.
    SecurityRecord copy = record;
    char* f[SECURITY_FIELD_COUNT + 1];
    security_fields(copy, f);
    to_bytes(f, SECURITY_FIELD_COUNT, SECURITY_FIELD_OFFSETS, out, SECURITY_RECORD_LENGTH);
}

SecurityRecord security_record_from_bytes(const unsigned char bytes[SECURITY_RECORD_LENGTH]) {
    SecurityRecord r;
    char* f[SECURITY_FIELD_COUNT + 1];
    security_fields(r, f);
    // The pointers in f lead into r, so this fills the record that is returned.
    from_bytes(f, SECURITY_FIELD_COUNT, SECURITY_FIELD_OFFSETS, bytes);
    return r;
}

void account_record_to_bytes(const AccountRecord& record, unsigned char out[ACCOUNT_RECORD_LENGTH]) {
    AccountRecord copy = record;
    char* f[ACCOUNT_FIELD_COUNT + 1];
    account_fields(copy, f);
    to_bytes(f, ACCOUNT_FIELD_COUNT, ACCOUNT_FIELD_OFFSETS, out, ACCOUNT_RECORD_LENGTH);
}

AccountRecord account_record_from_bytes(const unsigned char bytes[ACCOUNT_RECORD_LENGTH]) {
    AccountRecord r;
    char* f[ACCOUNT_FIELD_COUNT + 1];
    account_fields(r, f);
    // Only bytes 0 to 63 are taken; the rest of the image belongs to no field and is dropped.
    from_bytes(f, ACCOUNT_FIELD_COUNT, ACCOUNT_FIELD_OFFSETS, bytes);
    return r;
}

}  // namespace tw
