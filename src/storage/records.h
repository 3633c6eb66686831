#pragma once
// The security list and the account list: keyed files (keyed_file.h) of 128-byte records
// whose fields are fixed-width texts, NUL-terminated when shorter than their width.
// A record struct holds one buffer per field (width + 1 bytes); the *_fields functions
// give the field-buffer array (indexed from 1) that keyed_file_command reads and fills.
#include <string>

namespace tw {

// Base names in the data path: data_path + "SECLIST" / "ACCLIST" (".IDX" and ".DAT").
constexpr const char* SECURITY_LIST_NAME = "SECLIST";
constexpr const char* ACCOUNT_LIST_NAME = "ACCLIST";
std::string security_list_base_name(const std::string& data_path);
std::string account_list_base_name(const std::string& data_path);

constexpr int SECURITY_FIELD_COUNT = 8;
constexpr int SECURITY_RECORD_LENGTH = 128;
// Entries 1..9 bound the eight fields; 10 and 11 belong to no field.
constexpr int SECURITY_FIELD_OFFSETS[12] = {0, 0, 8, 43, 44, 46, 48, 49, 50, 58, 66, 128};

struct SecurityRecord {
    char ticker[9] = {};      // field 1, bytes 0-7: letters, digits, at most one "-"
    char name[36] = {};       // field 2, bytes 8-42
    char type[2] = {};        // field 3, byte 43: one of "SOBMTWP"
    char market[3] = {};      // field 4, bytes 44-45
    char group[3] = {};       // field 5, bytes 46-47 ("DJ" Dow industrials, "SP" special)
    char options[2] = {};     // field 6, byte 48: "Y" or "N"
    char status[2] = {};      // field 7, byte 49: "A" active, "I" inactive
    char first_date[9] = {};  // field 8, bytes 50-57: "MM/DD/YY"
};

constexpr int ACCOUNT_FIELD_COUNT = 6;
constexpr int ACCOUNT_RECORD_LENGTH = 128;
// Entries 1..7 bound the six fields; entry 8 belongs to no field.
constexpr int ACCOUNT_FIELD_OFFSETS[9] = {0, 0, 5, 30, 55, 58, 61, 64, 127};

struct AccountRecord {
    char code[6] = {};               // field 1, bytes 0-4: letters and digits, capitals
    char description[26] = {};       // field 2, bytes 5-29
    char broker[26] = {};            // field 3, bytes 30-54
    char principal_protect[4] = {};  // field 4, bytes 55-57: "1".."99"
    char profit_protect[4] = {};     // field 5, bytes 58-60: "1".."99"
    char protect_trigger[4] = {};    // field 6, bytes 61-63: "1".."99"
};

// An account code that may become part of a file name ("PFT" + code): 1 to 5 capitals
// and digits, as the account form stores them. A code read from a damaged list that
// fails this never reaches a path.
bool is_valid_account_code(const std::string& code);
// The base name of an account's transaction files: the data path, "PFT" and the code;
// empty when the code is not a valid account code.
constexpr const char* PORTFOLIO_FILE_PREFIX = "PFT";
std::string portfolio_base_name(const std::string& data_path, const std::string& code);

// Fills fields[1..n] with the record's buffers (fields[0] = nullptr).
void security_fields(SecurityRecord& record, char* fields[SECURITY_FIELD_COUNT + 1]);
void account_fields(AccountRecord& record, char* fields[ACCOUNT_FIELD_COUNT + 1]);

// keyed_file_command on the open list with this record's layout: the key buffer in and
// out as in keyed_file_command, the record's buffers as the fields. Every buffer is
// NUL-terminated afterwards, whatever the caller left in it.
int security_list_command(char command, char* key, int key_size, SecurityRecord& record);
int account_list_command(char command, char* key, int key_size, AccountRecord& record);

// The 128-byte data record image of a record (fields at their offsets, reserved bytes
// zero) and back; used where a record is built from other files' bytes.
void security_record_to_bytes(const SecurityRecord& record, unsigned char out[SECURITY_RECORD_LENGTH]);
SecurityRecord security_record_from_bytes(const unsigned char bytes[SECURITY_RECORD_LENGTH]);
void account_record_to_bytes(const AccountRecord& record, unsigned char out[ACCOUNT_RECORD_LENGTH]);
AccountRecord account_record_from_bytes(const unsigned char bytes[ACCOUNT_RECORD_LENGTH]);

}  // namespace tw
