/*
 * Turns an entry into a 48-byte record and back into a general JSON value. A reader hands each
 * decoded member to RecordBuilder, first its value, which is checked against the member's rule,
 * then its kind, which is appended to the shape; stored or loaded then gives the finished record.
 * An empty result means only that the entry has no compact form, and the caller falls back on the
 * general value. The member order kept in the shape lets the way back list the members as they
 * were read.
 */
#include "record.hpp"

#include <cmath>

namespace tolvane::kb {

std::string_view member_name(Slot::Member kind) { return MEMBER_RULES[kind].name; }

// The search starts past the NONE row, whose name is empty, so a member named "" is unknown rather
// than a match.
Slot::Member member_kind(std::string_view name) {
    for (std::uint8_t k = Slot::OUTCOME; k <= Slot::DEPTH; ++k) {
        if (name == MEMBER_RULES[k].name) return static_cast<Slot::Member>(k);
    }
    return Slot::NONE;
}

bool RecordBuilder::outcome(std::string_view word) {
    const auto code = outcome_from_name(word);
    if (!code) return false;
    slot_.outcome = *code;
    return true;
}

// Any kind other than CONFIDENCE lands in the timestamp, so the caller must have checked that the
// member's type is REAL.
bool RecordBuilder::real(Slot::Member kind, double x) {
    if (!std::isfinite(x)) return false;
    (kind == Slot::CONFIDENCE ? slot_.confidence : slot_.timestamp) = x;
    return true;
}

bool RecordBuilder::depth(Slot::Member kind, long long n) {
    if (n < INT32_MIN || n > INT32_MAX) return false;
    if (kind == Slot::DEPTH) {
        // The two depths may come in either order, so they are compared only in stored, once both
        // have been read.
        old_depth_ = n;
    } else {
        slot_.depth = static_cast<std::int32_t>(n);
    }
    return true;
}

bool RecordBuilder::best_move(long long n) {
    // The count is tested before it serves as an index: a ninth move fails here instead of writing
    // past the array.
    if (slot_.nbest == Slot::BEST_INLINE || n < 0 || n > MAX_INLINE_MOVE) return false;
    slot_.best[slot_.nbest++] = static_cast<std::uint8_t>(n);
    return true;
}

// A "depth" of 5 beside a "depth_analyzed" of 7 has no record, since one field could not give both
// back. A "depth" alone has none either: slot_.depth was never set from it.
std::optional<Slot> RecordBuilder::stored() const {
    if (slot_.has(Slot::DEPTH) &&
        (!slot_.has(Slot::DEPTH_ANALYZED) || old_depth_ != slot_.depth)) {
        return std::nullopt;
    }
    return slot_;
}

std::optional<Slot> RecordBuilder::loaded(double now) const {
    struct Form {
        RecordBuilder& b;
        bool has(Slot::Member kind) const { return b.slot_.has(kind); }
        bool depth_analyzed_from_depth() {
            b.slot_.depth = static_cast<std::int32_t>(b.old_depth_);
            return b.slot_.add(Slot::DEPTH_ANALYZED);
        }
        bool timestamp(double now) {
            b.slot_.timestamp = now;
            return b.slot_.add(Slot::TIMESTAMP);
        }
    };
    // Works on a copy, so the builder itself stays as read. With "depth": 5 alone, the copy gets
    // depth 5 and the shape 0x436 (DEPTH, DEPTH_ANALYZED, TIMESTAMP), which stored accepts because
    // both depths are now 5.
    RecordBuilder up = *this;
    Form form{up};
    if (!bring_up_to_date(form, now)) return std::nullopt;
    return up.stored();
}

void bring_value_up_to_date(json::Value& v, double now) {
    struct Form {
        json::Value& v;
        bool has(Slot::Member kind) const { return v.find(member_name(kind)) != nullptr; }
        bool depth_analyzed_from_depth() {
            // Copied before v changes, because find points into v. The value is taken whatever its
            // type, even a string.
            json::Value d = *v.find(member_name(Slot::DEPTH));
            v.set(std::string(member_name(Slot::DEPTH_ANALYZED)), std::move(d));
            return true;
        }
        bool timestamp(double now) {
            v.set(std::string(member_name(Slot::TIMESTAMP)), json::Value::number_float(now));
            return true;
        }
    };
    Form form{v};
    // The result can be ignored: both setters of this Form return true.
    bring_up_to_date(form, now);
}

double real_member(const Slot& s, Slot::Member kind) {
    return kind == Slot::CONFIDENCE ? s.confidence : s.timestamp;
}

std::optional<Slot> compact_form(const json::Value& v) {
    using json::Value;
    if (!v.is_object() || v.items.size() > Slot::MAX_MEMBERS) return std::nullopt;
    // The text of a number must be the one the writer gives it back: values beyond the double
    // range, or written another way, keep their own text in the general form.
    const auto real = [](const Value& x, double& out) {
        // A confidence written 1 is refused here, as the writer would give it back as a float.
        if (!x.is_number() || x.is_integer_text()) return false;
        out = x.as_double();
        return std::isfinite(out) && json::format_double(out) == x.text;
    };
    const auto whole = [](const Value& x, long long& out) {
        const auto n = x.as_integer();
        // Turns down "-0", for instance, which would come back as "0".
        if (!n || std::to_string(*n) != x.text) return false;
        out = *n;
        return true;
    };
    RecordBuilder record;
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        const Value& x = v.items[i];
        const Slot::Member kind = member_kind(v.names[i]);
        double d = 0;
        long long n = 0;
        switch (member_type(kind)) {
            case MemberType::NONE:
                return std::nullopt;
            case MemberType::OUTCOME:
                if (x.kind != Value::Kind::String || !record.outcome(x.text)) return std::nullopt;
                break;
            case MemberType::REAL:
                if (!real(x, d) || !record.real(kind, d)) return std::nullopt;
                break;
            case MemberType::DEPTH:
                if (!whole(x, n) || !record.depth(kind, n)) return std::nullopt;
                break;
            case MemberType::MOVES:
                if (x.kind != Value::Kind::Array) return std::nullopt;
                for (const Value& m : x.items) {
                    if (!whole(m, n) || !record.best_move(n)) return std::nullopt;
                }
                break;
        }
        // A repeated name ends here, even when each of its values was acceptable.
        if (!record.member(kind)) return std::nullopt;
    }
    // Nothing is filled in here, so a value with only the older "depth" must go through
    // bring_value_up_to_date first.
    return record.stored();
}

json::Value compact_to_value(const Slot& s) {
    using json::Value;
    Value v = Value::object();
    // Takes the lowest four bits first and stops when none are left: 0x4321 gives outcome,
    // confidence, depth_analyzed, timestamp.
    for (std::uint32_t sh = s.shape; sh; sh >>= 4) {
        const auto kind = static_cast<Slot::Member>(sh & 15);
        Value x;
        switch (member_type(kind)) {
            case MemberType::OUTCOME:
                x = Value::string(std::string(outcome_name(s.outcome)));
                break;
            case MemberType::REAL:
                x = Value::number_float(real_member(s, kind));
                break;
            case MemberType::DEPTH:
                x = Value::number_int(s.depth);
                break;
            case MemberType::MOVES:
                x.kind = Value::Kind::Array;
                for (int i = 0; i < s.nbest; ++i) x.items.push_back(Value::number_int(s.best[i]));
                break;
            case MemberType::NONE:
                break;
        }
        v.names.emplace_back(member_name(kind));
        v.items.push_back(std::move(x));
    }
    return v;
}

std::optional<std::string_view> outcome_of(const Slot& s) {
    if (!s.has(Slot::OUTCOME)) return std::nullopt;
    return outcome_name(s.outcome);
}
// The view points into v's own text, so v must outlive it. Unlike the record's, the word may be
// one that outcome_from_name does not know.
std::optional<std::string_view> outcome_of(const json::Value& v) {
    const json::Value* o = v.find("outcome");
    if (!o || o->kind != json::Value::Kind::String) return std::nullopt;
    return std::string_view(o->text);
}
double confidence_of(const Slot& s) {
    return s.has(Slot::CONFIDENCE) ? s.confidence : 0.0;
}
double confidence_of(const json::Value& v) {
    const json::Value* c = v.find("confidence");
    return c && c->is_number() ? c->as_double() : 0.0;
}

// Checks no limits: with nine best moves, or a move of 256, the value is still built but
// compact_form refuses it. An empty list leaves "best_moves" out altogether, which gives the USUAL
// shape.
json::Value make_value(const std::string& outcome, double confidence, long long depth_analyzed,
                 double timestamp, const std::vector<int>& best_moves) {
    json::Value v = json::Value::object();
    v.names = {"outcome", "confidence", "depth_analyzed", "timestamp"};
    v.items.reserve(5);
    v.items.push_back(json::Value::string(outcome));
    v.items.push_back(json::Value::number_float(confidence));
    v.items.push_back(json::Value::number_int(depth_analyzed));
    v.items.push_back(json::Value::number_float(timestamp));
    if (!best_moves.empty()) {
        json::Value b;
        b.kind = json::Value::Kind::Array;
        for (int m : best_moves) b.items.push_back(json::Value::number_int(m));
        v.names.emplace_back("best_moves");
        v.items.push_back(std::move(b));
    }
    return v;
}

}  // namespace tolvane::kb
