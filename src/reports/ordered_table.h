#pragma once
// The table the rating store keeps its results in: values by a 64-bit key (a packed
// ticker), in the order they were stored. A report that walks the security list after
// another one asks for the securities in the order they went in, so a look first tries
// the entry after the one found last; only a look that misses that entry needs an index
// (open addressing over the entries), which is built then and kept from there on.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

template <class Value>
class OrderedTable {
public:
    // The value stored for `key`, or nullptr.
    const Value* find(uint64_t key) {
        if (next_ < entries_.size() && entries_[next_].key == key) return &entries_[next_++].value;
        if (entries_.empty()) return nullptr;
        if (slots_.empty()) grow();
        const int32_t e = slots_[slot_of(key)].entry;
        if (e < 0) return nullptr;
        next_ = static_cast<size_t>(e) + 1;
        return &entries_[static_cast<size_t>(e)].value;
    }
    // Stores `value` for `key`, which is not stored yet (the store puts a rating in after
    // a look that missed it).
    void insert(uint64_t key, const Value& value) {
        entries_.push_back({key, value});
        if (slots_.empty()) return;
        if (entries_.size() * 2 > slots_.size()) grow();
        else slots_[slot_of(key)] = {key, static_cast<int32_t>(entries_.size() - 1)};
    }
    size_t size() const { return entries_.size(); }
    void clear() {
        entries_.clear();
        slots_.clear();
        next_ = 0;
    }
    // The next look starts at the first entry stored.
    void rewind() { next_ = 0; }

private:
    struct Entry {
        uint64_t key;
        Value value;
    };
    struct Slot {
        uint64_t key = 0;
        int32_t entry = -1;  // -1: empty
    };
    // The slot holding `key`, or the empty slot where it would go. The index is at most
    // half full, so an empty slot always ends the walk.
    size_t slot_of(uint64_t key) const {
        const size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots_[i].entry >= 0 && slots_[i].key != key) i = (i + 1) & mask;
        return i;
    }
    // The index made again, at least twice the entries long (a power of two).
    void grow() {
        size_t size = 1024;
        while (size < entries_.size() * 2) size *= 2;
        slots_.assign(size, Slot{});
        for (size_t e = 0; e < entries_.size(); ++e) {
            Slot& slot = slots_[slot_of(entries_[e].key)];
            if (slot.entry < 0) slot = {entries_[e].key, static_cast<int32_t>(e)};
        }
    }
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // empty until a look first misses the next entry
    size_t next_ = 0;
};

}  // namespace tw
