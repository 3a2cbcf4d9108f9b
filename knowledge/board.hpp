#pragma once

// In-memory form of one board's entries and the knowledge file text. Internal to the
// knowledge base; tests, benchmarks and the fuzz target use it directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_value.hpp"
#include "knowledge_base.hpp"

namespace tolvane {

namespace kb {

enum Outcome : std::uint8_t { WIN, LOSE, UNKNOWN };

// One entry in the board's order. An entry made only of the known members (in any order,
// each once, with their usual types, at most BEST_INLINE best moves below 256, and a "depth"
// equal to "depth_analyzed" as loading leaves it) is held inline, its member order in
// `shape`; anything else is a general value.
struct Slot {
    static constexpr int BEST_INLINE = 8;
    static constexpr int MAX_MEMBERS = 6;
    enum Member : std::uint8_t {
        NONE,
        OUTCOME,
        CONFIDENCE,
        DEPTH_ANALYZED,
        TIMESTAMP,
        BEST_MOVES,
        DEPTH,  // the older name of the depth, same value as DEPTH_ANALYZED
    };
    // Member kinds in order, 4 bits each, the first in the lowest bits.
    static constexpr std::uint32_t USUAL =
        OUTCOME | CONFIDENCE << 4 | DEPTH_ANALYZED << 8 | TIMESTAMP << 12;
    static constexpr std::uint32_t USUAL_WITH_BEST = USUAL | BEST_MOVES << 16;
    enum Flags : std::uint8_t { GENERAL = 1 };

    std::uint32_t key_off = 0;
    std::uint32_t key_len = 0;
    double confidence = 0;
    double timestamp = 0;
    std::int32_t depth = 0;
    std::uint32_t shape = 0;
    std::uint8_t outcome = UNKNOWN;
    std::uint8_t flags = 0;
    std::uint8_t nbest = 0;
    std::uint8_t spare = 0;
    // Best moves; for a general entry, the first four bytes hold its index in `generals`.
    std::uint8_t best[BEST_INLINE] = {};

    bool general() const { return (flags & GENERAL) != 0; }
    bool has(Member m) const {
        for (std::uint32_t s = shape; s; s >>= 4) {
            if ((s & 15) == m) return true;
        }
        return false;
    }
    // Appends a member kind; false when it is there already or there is no room.
    bool add(Member m) {
        if (has(m)) return false;
        int n = 0;
        while (n < MAX_MEMBERS && ((shape >> (4 * n)) & 15) != 0) ++n;
        if (n == MAX_MEMBERS) return false;
        shape |= static_cast<std::uint32_t>(m) << (4 * n);
        return true;
    }
};
static_assert(sizeof(Slot) == 48);

}  // namespace kb

// An entry handed out of the store: the compact record when it has one, else the value.
struct Entry::Impl {
    bool compact = false;
    kb::Slot slot;
    json::Value value;
};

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
// The members an entry's record knows, by name: the one table of their names. NONE for any
// other name.
Slot::Member member_kind(std::string_view name);
std::string_view member_name(Slot::Member kind);
// The compact record of a value when it has the usual form.
std::optional<Slot> compact_form(const json::Value& v);
json::Value compact_to_value(const Slot& s);
std::string_view outcome_text(std::uint8_t code);

// Reads a knowledge file's text into `out`. Brings entries up to date ("depth" copied to
// "depth_analyzed", a missing "timestamp" set to `now`). Returns the failure text, if any;
// `out` is then unspecified. With a `grid_size`, a file whose "grid_size" names another
// board is refused. A text that does not begin with "{" is refused without reading on.
std::optional<std::string> parse_file(std::string_view text, double now, Board& out,
                                      int grid_size = 0);
// Appends up to `want` more bytes of a file's text to `buf`, setting `eof` at its end; the
// failure text, if any.
using ReadMore = std::function<std::optional<std::string>(std::string& buf, std::size_t want,
                                                          bool& eof)>;
struct ReadFailure {
    std::string message;
};
struct ParseOutcome {
    std::optional<std::string> error;
};
// As parse_file, reading the text through `more` a window at a time, so that the text of a
// large file is never held whole beside its entries: the window grows only to hold an entry
// larger than itself, and white space between entries is passed without being kept. A
// failure is told at its line and column in the whole text, as parse_file tells it.
inline constexpr std::size_t PARSE_WINDOW = 1 << 20;
ParseOutcome parse_stream(const ReadMore& more, std::size_t size_hint, double now, Board& out,
                          std::size_t window_bytes = PARSE_WINDOW, int grid_size = 0);
// The knowledge file text of a board, in the exact layout, appended to `out`. With `drain`,
// the text goes out in chunks: `drain` takes and empties `out`, or returns false to stop
// (write_file then returns false).
bool write_file(const Board& board, int grid_size, std::string& out,
                const std::function<bool(std::string&)>& drain = {});

double now_seconds();

}  // namespace kb
}  // namespace tolvane
