#pragma once
// The table the rating store keeps its results in: values by a 64-bit key (a packed
// ticker), in the order they were stored, with an index of open addressing over them.
// A report that walks the security list after another one asks for the securities in
// the order they went in, so a look first tries the entry after the one found last and
// goes to the index only when that is not it.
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
        const size_t at = slot_of(key);
        if (at == NONE || slots_[at] < 0) return nullptr;
        next_ = static_cast<size_t>(slots_[at]) + 1;
        return &entries_[next_ - 1].value;
    }
    // Stores `value` for `key` unless a value is stored for it already.
    void insert(uint64_t key, const Value& value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        const size_t at = slot_of(key);
        if (slots_[at] >= 0) return;
        slots_[at] = static_cast<int32_t>(entries_.size());
        entries_.push_back({key, value});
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
    static constexpr size_t NONE = static_cast<size_t>(-1);
    struct Entry {
        uint64_t key;
        Value value;
    };
    // The slot holding `key`, or the empty slot where it would go; NONE before the
    // first insert. The index is at most half full, so an empty slot always ends the walk.
    size_t slot_of(uint64_t key) const {
        if (slots_.empty()) return NONE;
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; i = (i + 1) & mask) {
            const int32_t e = slots_[i];
            if (e < 0 || entries_[static_cast<size_t>(e)].key == key) return i;
        }
    }
    void grow() {
        slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, -1);
        for (size_t e = 0; e < entries_.size(); ++e) slots_[slot_of(entries_[e].key)] = static_cast<int32_t>(e);
    }
    std::vector<Entry> entries_;
    std::vector<int32_t> slots_;  // entry numbers, -1 when empty; a power of two long
    size_t next_ = 0;
};

}  // namespace tw
