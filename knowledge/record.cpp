#include "record.hpp"

#include <cmath>

namespace tolvane::kb {

namespace {

constexpr std::string_view OUTCOME_TEXT[] = {"win", "lose", "unknown"};

std::optional<std::uint8_t> outcome_code(std::string_view s) {
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (s == OUTCOME_TEXT[i]) return i;
    }
    return std::nullopt;
}

constexpr std::string_view MEMBER_NAME[] = {
    "", "outcome", "confidence", "depth_analyzed", "timestamp", "best_moves", "depth"};

}  // namespace

std::string_view member_name(Slot::Member kind) { return MEMBER_NAME[kind]; }

Slot::Member member_kind(std::string_view name) {
    for (std::uint8_t k = Slot::OUTCOME; k <= Slot::DEPTH; ++k) {
        if (name == MEMBER_NAME[k]) return static_cast<Slot::Member>(k);
    }
    return Slot::NONE;
}

std::optional<Slot> compact_form(const json::Value& v) {
    using json::Value;
    if (!v.is_object() || v.items.size() > Slot::MAX_MEMBERS) return std::nullopt;
    Slot s;
    const auto real = [](const Value& x, double& out) {
        if (!x.is_number() || x.is_integer_text()) return false;
        out = x.as_double();
        // Values beyond the double range keep their own text in the general form.
        return std::isfinite(out) && json::format_double(out) == x.text;
    };
    const auto whole = [](const Value& x, long long lo, long long hi, long long& out) {
        const auto n = x.as_integer();
        if (!n || *n < lo || *n > hi || std::to_string(*n) != x.text) return false;
        out = *n;
        return true;
    };
    long long depth = 0, n = 0;
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        const Value& x = v.items[i];
        const Slot::Member kind = member_kind(v.names[i]);
        switch (kind) {
            case Slot::NONE:
                return std::nullopt;
            case Slot::OUTCOME: {
                if (x.kind != Value::Kind::String) return std::nullopt;
                const auto code = outcome_code(x.text);
                if (!code) return std::nullopt;
                s.outcome = *code;
                break;
            }
            case Slot::CONFIDENCE:
                if (!real(x, s.confidence)) return std::nullopt;
                break;
            case Slot::TIMESTAMP:
                if (!real(x, s.timestamp)) return std::nullopt;
                break;
            case Slot::DEPTH_ANALYZED:
                if (!whole(x, INT32_MIN, INT32_MAX, n)) return std::nullopt;
                s.depth = static_cast<std::int32_t>(n);
                break;
            case Slot::DEPTH:
                if (!whole(x, INT32_MIN, INT32_MAX, depth)) return std::nullopt;
                break;
            case Slot::BEST_MOVES:
                if (x.kind != Value::Kind::Array || x.items.size() > Slot::BEST_INLINE) {
                    return std::nullopt;
                }
                for (const Value& m : x.items) {
                    if (!whole(m, 0, 255, n)) return std::nullopt;
                    s.best[s.nbest++] = static_cast<std::uint8_t>(n);
                }
                break;
        }
        if (!s.add(kind)) return std::nullopt;
    }
    // "depth" is held as the same number as "depth_analyzed".
    if (s.has(Slot::DEPTH) && (!s.has(Slot::DEPTH_ANALYZED) || depth != s.depth)) {
        return std::nullopt;
    }
    return s;
}

std::string_view outcome_text(std::uint8_t code) { return OUTCOME_TEXT[code]; }

json::Value compact_to_value(const Slot& s) {
    using json::Value;
    Value v = Value::object();
    for (std::uint32_t sh = s.shape; sh; sh >>= 4) {
        const auto kind = static_cast<Slot::Member>(sh & 15);
        Value x;
        switch (kind) {
            case Slot::OUTCOME:
                x = Value::string(std::string(OUTCOME_TEXT[s.outcome]));
                break;
            case Slot::CONFIDENCE:
                x = Value::number_float(s.confidence);
                break;
            case Slot::TIMESTAMP:
                x = Value::number_float(s.timestamp);
                break;
            case Slot::DEPTH_ANALYZED:
            case Slot::DEPTH:
                x = Value::number_int(s.depth);
                break;
            case Slot::BEST_MOVES:
                x.kind = Value::Kind::Array;
                for (int i = 0; i < s.nbest; ++i) x.items.push_back(Value::number_int(s.best[i]));
                break;
            case Slot::NONE:
                break;
        }
        v.names.emplace_back(MEMBER_NAME[kind]);
        v.items.push_back(std::move(x));
    }
    return v;
}

std::optional<std::string_view> outcome_of(const Slot& s) {
    if (!s.has(Slot::OUTCOME)) return std::nullopt;
    return outcome_text(s.outcome);
}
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
