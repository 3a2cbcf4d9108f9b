/*
 * Keeps records in insertion order and finds them by key through a hash index. Key texts lie end
 * to end in one string, and each slot holds the offset and length of its own; the index refers to
 * slots by number, so storage may move without breaking it. Writes go through place(), which finds
 * or appends the slot, and then fill it with either a compact record or the number of a shared
 * general value. Slots are not removed one by one, so a number stays valid until clear().
 */
#include "board.hpp"

#include <cstring>

namespace tolvane::kb {

namespace {

// A general slot has no compact moves, so the bytes of `best` carry its position in generals_.
// Meaningful only while the GENERAL flag is set.
std::uint32_t general_index(const Slot& s) {
    std::uint32_t gi;
    std::memcpy(&gi, s.best, sizeof gi);
    return gi;
}

}  // namespace

std::uint64_t hash_key(std::string_view key) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    const char* p = key.data();
    const std::size_t n = key.size();
    const auto load64 = [](const char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        return w;
    };
    const auto load32 = [](const char* q) {
        std::uint32_t w;
        std::memcpy(&w, q, 4);
        return static_cast<std::uint64_t>(w);
    };
    // The length goes into the seed because short keys can load the same word: "a" and "aa" both
    // give three equal bytes below.
    std::uint64_t h = 0x243F6A8885A308D3ull ^ (n * K);
    if (n >= 8) {
        std::size_t i = 0;
        // Stops before the last word, which is read from the end. With n = 12 the loop takes bytes
        // 0 to 7 and the final load bytes 4 to 11.
        for (; i + 8 < n; i += 8) {
            h = (h ^ load64(p + i)) * K;
            h ^= h >> 29;
        }
        h = (h ^ load64(p + n - 8)) * K;  // the last word may overlap the previous one
    } else if (n >= 4) {
        h = (h ^ (load32(p) | (load32(p + n - 4) << 32))) * K;
    } else if (n > 0) {
        const auto b = [&](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
        };
        // One to three bytes are all covered without a branch: n = 2 picks bytes 0, 1 and 1.
        h = (h ^ (b(0) | (b(n / 2) << 8) | (b(n - 1) << 16))) * K;
    }
    h ^= h >> 32;
    h *= K;
    h ^= h >> 29;
    return h;
}

namespace {

// Open addressing with linear probing. A bucket holds the upper half of the key's hash and
// the slot number + 1 (0 is free); the bucket position comes from the stored half, so the
// index grows without hashing the keys again.
template <class KeyOf>
std::optional<std::size_t> probe(const std::vector<std::uint64_t>& index, std::string_view key,
                                 KeyOf key_of) {
    if (index.empty()) return std::nullopt;
    const std::uint64_t tag = hash_key(key) >> 32;
    const std::size_t mask = index.size() - 1;
    // Ends because the index is kept at most 70 % full, so a free bucket turns up. The mask needs
    // a power-of-two size.
    for (std::size_t b = tag & mask;; b = (b + 1) & mask) {
        const std::uint64_t e = index[b];
        if (e == 0) return std::nullopt;
        if ((e >> 32) == tag) {
            const std::size_t i = (e & 0xFFFFFFFFu) - 1;
            // Different keys can share a tag, so the text decides.
            if (key_of(i) == key) return i;
        }
    }
}

}  // namespace

std::optional<std::size_t> Board::find(std::string_view key) const {
    return probe(index_, key, [this](std::size_t i) { return this->key(i); });
}

bool KeySet::contains(std::string_view key) const {
    return probe(index_, key, [this](std::size_t i) { return this->key(i); }).has_value();
}

KeySet Board::key_set() const {
    KeySet k;
    k.keys_ = keys_;
    k.refs_.reserve(slots_.size());
    for (const Slot& s : slots_) k.refs_.emplace_back(s.key_off, s.key_len);
    // Slot numbers mean the same in refs_ as in slots_, so the index can be copied unchanged.
    k.index_ = index_;
    return k;
}

void Board::grow_index(std::size_t at_least) {
    // For at_least = 100 an empty index goes from 16 up to 256, since 128 buckets allow only 89
    // entries.
    std::size_t cap = index_.empty() ? 16 : index_.size() * 2;
    while (at_least * 10 > cap * 7) cap *= 2;
    std::vector<std::uint64_t> next(cap, 0);
    const std::size_t mask = cap - 1;
    for (const std::uint64_t e : index_) {
        if (e == 0) continue;
        std::size_t b = (e >> 32) & mask;
        while (next[b] != 0) b = (b + 1) & mask;
        // Keys are already distinct, so moving an entry needs no comparison.
        next[b] = e;
    }
    index_.swap(next);
}

std::size_t Board::place(std::string_view key) {
    // Keep the index at most 70 % full.
    if ((slots_.size() + 1) * 10 > index_.size() * 7) grow_index(slots_.size() + 1);
    const std::uint64_t tag = hash_key(key) >> 32;
    const std::size_t mask = index_.size() - 1;
    std::size_t b = tag & mask;
    for (;; b = (b + 1) & mask) {
        const std::uint64_t e = index_[b];
        if (e == 0) break;
        if ((e >> 32) == tag) {
            const std::size_t i = (e & 0xFFFFFFFFu) - 1;
            if (this->key(i) == key) return i;
        }
    }
    Slot s;
    s.key_off = static_cast<std::uint32_t>(keys_.size());
    s.key_len = static_cast<std::uint32_t>(key.size());
    keys_.append(key);
    const std::size_t i = slots_.size();
    slots_.push_back(s);
    // Storing i + 1 keeps the entry for slot 0 different from a free bucket, even with a zero tag.
    index_[b] = (tag << 32) | (i + 1);
    return i;
}

void Board::put(std::string_view key, const Slot& compact) {
    const std::size_t i = place(key);
    // Taken after place(), which may reallocate slots_.
    Slot& s = slots_[i];
    // Only the cell is emptied, not erased: erasing would shift the numbers held by other general
    // slots. Entries already handed out keep their value alive.
    if (s.general()) generals_[general_index(s)].reset();
    const std::uint32_t off = s.key_off, len = s.key_len;
    s = compact;
    s.flags = static_cast<std::uint8_t>(s.flags & ~Slot::GENERAL);
    s.key_off = off;
    s.key_len = len;
}

void Board::put(std::string_view key, json::Value general) {
    const std::size_t i = place(key);
    Slot& s = slots_[i];
    auto impl = std::make_shared<Entry::Impl>();
    impl->value = std::move(general);
    if (s.general()) {
        // Replaces the pointer rather than the value behind it, so earlier entries still show the
        // old one.
        generals_[general_index(s)] = std::move(impl);
        return;
    }
    const auto gi = static_cast<std::uint32_t>(generals_.size());
    generals_.push_back(std::move(impl));
    s.flags = Slot::GENERAL;
    s.shape = 0;
    s.nbest = 0;
    std::memcpy(s.best, &gi, sizeof gi);
}

void Board::put_value(std::string_view key, json::Value v) {
    if (auto c = compact_form(v)) {
        put(key, *c);
    } else {
        put(key, std::move(v));
    }
}

// Slot i must be general; on a compact slot the move bytes would be taken for a position.
const json::Value& Board::general(std::size_t i) const {
    return generals_[general_index(slots_[i])]->value;
}

json::Value Board::to_value(std::size_t i) const {
    const Slot& s = slots_[i];
    return s.general() ? general(i) : compact_to_value(s);
}

Entry Board::entry(std::size_t i) const {
    Entry e;
    const Slot& s = slots_[i];
    if (s.general()) {
        e.impl = generals_[general_index(s)];
    } else {
        auto impl = std::make_shared<Entry::Impl>();
        impl->compact = true;
        // A copy, so the entry outlives later changes to the board.
        impl->slot = s;
        e.impl = std::move(impl);
    }
    return e;
}

void Board::reserve(std::size_t n) {
    slots_.reserve(n);
    if (n * 10 > index_.size() * 7) grow_index(n);
}

void Board::clear() {
    slots_.clear();
    keys_.clear();
    index_.clear();
    generals_.clear();
}

}  // namespace tolvane::kb
