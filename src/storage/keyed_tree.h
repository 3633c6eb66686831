#pragma once
// Internal to the keyed-file sources: what the free lists, the records, the descent and
// the two changing commands give to one another.
#include <cstdint>
#include <string>

#include "storage/keyed_file.h"
#include "storage/keyed_node.h"

namespace tw::keyed {

// ---- Free lists (keyed_free_lists.cpp) --------------------------------------------------

bool zero_after_link(const uint8_t* b, int size);
long file_length(int handle);
void check_free_blocks();
// Walks the free record list once after an open; a list that cannot be trusted is dropped.
void check_free_records(int record_length);
// The root word is 0 although data records were handed out: the tree was lost, not empty.
bool root_lost();
int allocate_block();
void free_block(int block);
int allocate_record(int record_length);
void free_record(int record, int record_length);

// ---- Records and commands (keyed_file.cpp) ---------------------------------------------

struct Layout {
    int field_count;
    char** record;
    const int* offsets;
    const int* map;
    int length;

    // Bounds of record field i in the data record, false when the layout does not place
    // it inside the record.
    bool field(int i, int* from, int* width) const {
        if (!record || !offsets || !record[i]) return false;
        int e = map ? map[i] : i;
        if (e < 1 || e > field_count || e >= KEYED_FIELD_MAP_SIZE) return false;
        int a = offsets[e], b = offsets[e + 1];
        if (a < 0 || b < a || b > length) return false;
        *from = a;
        *width = b - a;
        return true;
    }
    bool usable() const {
        return field_count >= 0 && field_count <= KEYED_MAX_FIELDS && length >= 2 &&
               length <= MAX_RECORD_LENGTH && (field_count == 0 || (record && offsets));
    }
};

void read_fields(int record_number, const Layout& lay);
bool write_fields(int record_number, bool existing, const Layout& lay);
// Closes and reopens both files after a change; -1 when a write failed, else `result`
// (a pair that does not open again stays closed).
int finish_change(int result);

inline const uint8_t* key_bytes(const char* key) { return reinterpret_cast<const uint8_t*>(key); }

// ---- Descent and insertion (keyed_insert.cpp) ------------------------------------------

enum Descent { D_CORRUPT = -1, D_NOT_FOUND = 0, D_FOUND = 1 };

// Searches from the root, recording block and position per level (see keyed_insert.cpp).
Descent descend(const uint8_t* key, int len, bool repair, int* result);

constexpr int GUARD_LIMIT = 4 * MAX_DEPTH;  // bound on the walks up through parent words

bool replace_separator(int child_block, const std::string& key, int guard);
int command_store(const char* key, int len, const Layout& lay);

// ---- Deletion (keyed_delete.cpp) -------------------------------------------------------

int command_delete(const char* key, int len, const Layout& lay);

}  // namespace tw::keyed
