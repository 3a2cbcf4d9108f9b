#pragma once

// An entry's compact record: the form most entries are held in and the rules by which a stored
// value has one (entry_impl.hpp: how an entry handed out of the store holds either). Internal
// to the knowledge base; tests, benchmarks and the fuzz target use it directly.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_value.hpp"
#include "outcome.hpp"

namespace tolvane {

namespace kb {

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
    Outcome outcome = Outcome::unknown;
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

// The value a member of the record holds, and so the rule its text follows in the file.
enum class MemberType : std::uint8_t {
    NONE,     // not a member of the record
    OUTCOME,  // one of the outcome words
    REAL,     // a finite number written with a fraction or an exponent
    DEPTH,    // a whole number in the int32 range
    MOVES,    // an array of at most Slot::BEST_INLINE whole numbers from 0 to MAX_INLINE_MOVE
};
inline constexpr long long MAX_INLINE_MOVE = 255;

struct MemberRule {
    std::string_view name;
    MemberType type;
};
// The record's members, one row each in Slot::Member's order: the one table of their names
// and types, which the loading fast path, compact_form and both writers follow.
inline constexpr MemberRule MEMBER_RULES[] = {
    {"", MemberType::NONE},
    {"outcome", MemberType::OUTCOME},
    {"confidence", MemberType::REAL},
    {"depth_analyzed", MemberType::DEPTH},
    {"timestamp", MemberType::REAL},
    {"best_moves", MemberType::MOVES},
    {"depth", MemberType::DEPTH},
};
static_assert(std::size(MEMBER_RULES) == Slot::DEPTH + 1);
inline MemberType member_type(Slot::Member kind) { return MEMBER_RULES[kind].type; }

// The members an entry's record knows, by name. NONE for any other name.
Slot::Member member_kind(std::string_view name);
std::string_view member_name(Slot::Member kind);

// What loading fills in on an entry an older store wrote: "depth_analyzed" from "depth", and
// `now` as a missing "timestamp". The one rule of both readers, on the record being built
// (RecordBuilder::loaded) and on a general value (bring_value_up_to_date): `Form` tells
// whether it has a member and sets the two, false when there is no room for one.
template <class Form>
bool bring_up_to_date(Form& form, double now) {
    if (form.has(Slot::DEPTH) && !form.has(Slot::DEPTH_ANALYZED) &&
        !form.depth_analyzed_from_depth()) {
        return false;
    }
    return form.has(Slot::TIMESTAMP) || form.timestamp(now);
}

// A record put together member by member, whichever reader decoded the values: each call
// checks its member's rule and is false when the value breaks it. "depth" is held aside,
// since the record keeps one depth for both of its names.
class RecordBuilder {
public:
    bool outcome(std::string_view word);
    bool real(Slot::Member kind, double x);
    bool depth(Slot::Member kind, long long n);
    bool best_move(long long n);
    // Notes that `kind` was read; false when it was read before or there is no room.
    bool member(Slot::Member kind) { return slot_.add(kind); }

    // The record of a stored value: a "depth" must hold the number "depth_analyzed" holds.
    std::optional<Slot> stored() const;
    // The record of an entry as loading leaves it (bring_up_to_date).
    std::optional<Slot> loaded(double now) const;

private:
    Slot slot_;
    long long old_depth_ = 0;
};

// The number a REAL member holds.
double real_member(const Slot& s, Slot::Member kind);

// A general value as loading leaves it (bring_up_to_date).
void bring_value_up_to_date(json::Value& v, double now);

// The compact record of a value when it has the usual form.
std::optional<Slot> compact_form(const json::Value& v);
json::Value compact_to_value(const Slot& s);


// How an entry's outcome and confidence read, on the record and on a general value: a member
// missing or of another type reads as absent / 0. Shared by Entry and the child queries.
std::optional<std::string_view> outcome_of(const Slot& s);
std::optional<std::string_view> outcome_of(const json::Value& v);
double confidence_of(const Slot& s);
double confidence_of(const json::Value& v);

// The value of an entry the store writes itself, its members in the usual order.
json::Value make_value(const std::string& outcome, double confidence, long long depth_analyzed,
                       double timestamp, const std::vector<int>& best_moves);

}  // namespace kb
}  // namespace tolvane
