#pragma once

// In-memory form of one board's entries: the records in the board's order, found by key.
// Internal to the knowledge base; tests, benchmarks and the fuzz target use it directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_value.hpp"
#include "entry_impl.hpp"
#include "record.hpp"

namespace tolvane {

namespace kb {

// The keys of a board, copied out so that a scan can work without the lock.
class KeySet {
public:
    std::size_t size() const { return refs_.size(); }
    std::string_view key(std::size_t i) const {
        return {keys_.data() + refs_[i].first, refs_[i].second};
    }
    bool contains(std::string_view key) const;

private:
    friend class Board;
    std::string keys_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> refs_;
    std::vector<std::uint64_t> index_;
};

class Board {
public:
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const Slot& slot(std::size_t i) const { return slots_[i]; }
    std::string_view key(std::size_t i) const {
        const Slot& s = slots_[i];
        return {keys_.data() + s.key_off, s.key_len};
    }
    std::optional<std::size_t> find(std::string_view key) const;

    // Stores under `key`: a new key goes to the end, a known key keeps its place.
    void put(std::string_view key, const Slot& compact);
    void put(std::string_view key, json::Value general);
    // Puts whichever form fits.
    void put_value(std::string_view key, json::Value v);

    const json::Value& general(std::size_t i) const;
    // The entry as a value (copies a compact one into the general form).
    json::Value to_value(std::size_t i) const;
    Entry entry(std::size_t i) const;

    KeySet key_set() const;
    void reserve(std::size_t n);
    void clear();

private:
    std::size_t place(std::string_view key);  // slot of key, appended when new
    void grow_index(std::size_t at_least);

    std::vector<Slot> slots_;
    std::string keys_;
    std::vector<std::uint64_t> index_;  // hash tag << 32 | slot + 1; 0 is free
    std::vector<std::shared_ptr<const Entry::Impl>> generals_;
};

std::uint64_t hash_key(std::string_view key);
}  // namespace kb
}  // namespace tolvane
