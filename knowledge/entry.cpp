/*
 * Answers questions about one entry from a shared, const Impl that holds it in one of two forms: a
 * compact slot, or a JSON value for what does not fit one. The readers test `compact` first and
 * look only at the matching form, because make() empties the value once the slot holds the entry.
 * Copying an Entry shares the Impl rather than the data.
 */
#include "entry.hpp"

#include <cstdint>

#include "entry_impl.hpp"

namespace tolvane {

using json::Value;

namespace {

// Default entries share this one Impl, so making one allocates nothing after the first call. It is
// in the general form: `compact` stays false and the value is an object without members.
const std::shared_ptr<const Entry::Impl>& empty_object() {
    // Never destroyed: the analyser thread may still use it while the process exits.
    static const auto* impl = new std::shared_ptr<const Entry::Impl>([] {
        auto p = std::make_shared<Entry::Impl>();
        p->value = Value::object();
        return std::shared_ptr<const Entry::Impl>(std::move(p));
    }());
    return *impl;
}

}  // namespace

Entry::Entry() : impl(empty_object()) {}

Entry Entry::make(const std::string& outcome, double confidence, long long depth_analyzed,
                  double timestamp, const std::vector<int>& best_moves) {
    auto p = std::make_shared<Impl>();
    p->value = kb::make_value(outcome, confidence, depth_analyzed, timestamp, best_moves);
    // Emptying the value leaves it null, which is why is_object() has to accept `compact` before
    // it looks at the value.
    if (auto c = kb::compact_form(p->value)) {
        p->compact = true;
        p->slot = *c;
        p->value = Value();
    }
    Entry e;
    e.impl = std::move(p);
    return e;
}

bool Entry::is_object() const { return impl->compact || impl->value.is_object(); }

std::optional<std::string> Entry::outcome() const {
    const auto o = impl->compact ? kb::outcome_of(impl->slot) : kb::outcome_of(impl->value);
    if (!o) return std::nullopt;
    return std::string(*o);
}

std::optional<Outcome> Entry::known_outcome() const {
    const auto o = impl->compact ? kb::outcome_of(impl->slot) : kb::outcome_of(impl->value);
    if (!o) return std::nullopt;
    return outcome_from_name(*o);
}

double Entry::confidence() const {
    return impl->compact ? kb::confidence_of(impl->slot) : kb::confidence_of(impl->value);
}

bool Entry::confidence_is_exactly_one() const {
    if (impl->compact) {
        return impl->slot.has(kb::Slot::CONFIDENCE) && impl->slot.confidence == 1.0;
    }
    const Value* v = impl->value.find("confidence");
    return v && v->is_number() && v->as_double() == 1.0;
}

std::optional<double> Entry::timestamp() const {
    if (impl->compact) {
        if (!impl->slot.has(kb::Slot::TIMESTAMP)) return std::nullopt;
        return impl->slot.timestamp;
    }
    const Value* v = impl->value.find("timestamp");
    if (!v || !v->is_number()) return std::nullopt;
    return v->as_double();
}

std::vector<int> Entry::best_moves() const {
    std::vector<int> out;
    if (impl->compact) {
        out.assign(impl->slot.best, impl->slot.best + impl->slot.nbest);
        return out;
    }
    const Value* v = impl->value.find("best_moves");
    if (!v || v->kind != Value::Kind::Array) return out;
    for (const Value& m : v->items) {
        const auto n = m.as_integer();
        // One unsuitable element drops the whole list, moves already collected included: [3, 4.0]
        // gives an empty list, because 4.0 keeps its fraction in the number's text and so is no
        // integer.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) return {};
        out.push_back(static_cast<int>(*n));
    }
    return out;
}

bool Entry::has_member(const std::string& name) const {
    if (impl->compact) {
        // A name the slot has no member for gives NONE, which must answer false by itself before
        // has() is asked.
        const kb::Slot::Member kind = kb::member_kind(name);
        return kind != kb::Slot::NONE && impl->slot.has(kind);
    }
    return impl->value.find(name) != nullptr;
}

std::string Entry::to_json() const {
    std::string s;
    json::append_compact(s, impl->compact ? kb::compact_to_value(impl->slot) : impl->value);
    return s;
}

}  // namespace tolvane
