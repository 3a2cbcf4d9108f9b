#include "knowledge_file.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <new>

namespace tolvane::kb {

namespace {

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// An entry of known members straight from the text, without building a value, brought up to
// date as loading asks. Returns false (and leaves p alone) for anything else; the general
// reader then takes over. A shortcut only: what it accepts, compact_form must accept on the
// value brought up to date, and to the same record (the loading test holds the two together);
// both follow the members' rules through RecordBuilder.
bool fast_entry(std::string_view s, std::size_t& p, Slot& slot, double now) {
    std::size_t q = p + 1;
    const auto ws = [&] {
        while (q < s.size() && is_ws(s[q])) ++q;
    };
    const auto lit = [&](std::string_view w) {
        ws();
        if (s.compare(q, w.size(), w) != 0) return false;
        q += w.size();
        return true;
    };
    // A text without escapes.
    const auto word = [&](std::string_view& out) {
        ws();
        if (q >= s.size() || s[q] != '"') return false;
        const std::size_t close = s.find('"', q + 1);
        if (close == std::string_view::npos) return false;
        out = s.substr(q + 1, close - q - 1);
        q = close + 1;
        return true;
    };
    const auto real = [&](double& out) {
        ws();
        bool is_float;
        const std::size_t e = json::scan_number(s, q, is_float);
        if (e == std::string_view::npos || !is_float) return false;
        const auto r = std::from_chars(s.data() + q, s.data() + e, out);
        if (r.ec != std::errc() || r.ptr != s.data() + e) return false;
        q = e;
        return true;
    };
    const auto whole = [&](long long& out) {
        ws();
        bool is_float;
        const std::size_t e = json::scan_number(s, q, is_float);
        if (e == std::string_view::npos || is_float) return false;
        if (s[q] == '-' && s[q + 1] == '0') return false;  // "-0" would come back as "0"
        const auto r = std::from_chars(s.data() + q, s.data() + e, out);
        if (r.ec != std::errc()) return false;
        q = e;
        return true;
    };
    RecordBuilder record;
    if (!lit("}")) {
        for (;;) {
            std::string_view name;
            if (!word(name)) return false;
            const Slot::Member kind = member_kind(name);
            if (kind == Slot::NONE || !lit(":")) return false;
            std::string_view text;
            double d;
            long long n;
            switch (member_type(kind)) {
                case MemberType::OUTCOME:
                    if (!word(text) || !record.outcome(text)) return false;
                    break;
                case MemberType::REAL:
                    if (!real(d) || !record.real(kind, d)) return false;
                    break;
                case MemberType::DEPTH:
                    if (!whole(n) || !record.depth(kind, n)) return false;
                    break;
                case MemberType::MOVES:
                    if (!lit("[")) return false;
                    if (!lit("]")) {
                        for (;;) {
                            if (!whole(n) || !record.best_move(n)) return false;
                            if (lit("]")) break;
                            if (!lit(",")) return false;
                        }
                    }
                    break;
                case MemberType::NONE:
                    return false;
            }
            if (!record.member(kind)) return false;
            if (lit(",")) continue;
            if (lit("}")) break;
            return false;
        }
    }
    const std::optional<Slot> loaded = record.loaded(now);
    if (!loaded) return false;
    slot = *loaded;
    p = q;
    return true;
}

void append_int(std::string& out, long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_best(std::string& out, const Slot& s) {
    if (s.nbest == 0) {
        out.append("[]");
        return;
    }
    out.push_back('[');
    for (int i = 0; i < s.nbest; ++i) {
        out.append(i ? ",\n        " : "\n        ");
        append_int(out, s.best[i]);
    }
    out.append("\n      ]");
}

void append_compact_entry(std::string& out, const Slot& s) {
    // The entries the store writes itself, straight.
    if (s.shape == Slot::USUAL || s.shape == Slot::USUAL_WITH_BEST) {
        out.append("{\n      \"outcome\": \"");
        out.append(outcome_name(s.outcome));
        out.append("\",\n      \"confidence\": ");
        json::append_double(out, s.confidence);
        out.append(",\n      \"depth_analyzed\": ");
        append_int(out, s.depth);
        out.append(",\n      \"timestamp\": ");
        json::append_double(out, s.timestamp);
        if (s.shape == Slot::USUAL_WITH_BEST) {
            out.append(",\n      \"best_moves\": ");
            append_best(out, s);
        }
        out.append("\n    }");
        return;
    }
    if (s.shape == 0) {
        out.append("{}");
        return;
    }
    out.push_back('{');
    for (std::uint32_t sh = s.shape; sh; sh >>= 4) {
        out.append(sh == s.shape ? "\n      \"" : ",\n      \"");
        const auto kind = static_cast<Slot::Member>(sh & 15);
        out.append(member_name(kind));
        out.append("\": ");
        switch (member_type(kind)) {
            case MemberType::OUTCOME:
                out.push_back('"');
                out.append(outcome_name(s.outcome));
                out.push_back('"');
                break;
            case MemberType::REAL:
                json::append_double(out, real_member(s, kind));
                break;
            case MemberType::DEPTH:
                append_int(out, s.depth);
                break;
            case MemberType::MOVES:
                append_best(out, s);
                break;
            case MemberType::NONE:
                break;
        }
    }
    out.append("\n    }");
}

}  // namespace

namespace {

// The text under the parser: the whole of it, or a window that a source refills as the parser
// moves on, so that a large file is never held whole beside its entries. The window holds at
// least the step being read; white space between steps is passed without being kept.
class Text {
public:
    explicit Text(std::string_view whole) : view_(whole) {}
    Text(const ReadMore& more, std::size_t window)
        : more_(&more), window_(std::max<std::size_t>(window, 4)), low_(window_ / 4) {
        buf_.reserve(window_);
        fill();
    }

    std::string_view view() const { return view_; }
    bool complete() const { return more_ == nullptr || eof_; }

    // Makes sure a quarter of a window lies ahead of the reader where the source has it.
    void refill(json::Reader& r) {
        if (complete() || view_.size() - r.pos() >= low_) return;
        keep_from(r, r.pos());
    }
    // Passes white space, reading on at the window's end.
    void skip_ws(json::Reader& r) {
        for (;;) {
            r.skip_ws();
            if (!r.at_end() || complete()) return;
            keep_from(r, r.pos());
        }
    }
    // A step that ran out of window is read again from where it began, on a window that
    // starts there, wider when it did already. False when the text is whole: the fault is
    // the text's own.
    bool retry(json::Reader& r, std::size_t step_start) {
        if (complete()) return false;
        if (step_start == 0) {
            window_ *= 2;
            low_ = window_ / 4;
        }
        keep_from(r, step_start);
        return true;
    }
    // A fault found in the window, told at its place in the whole text.
    std::string place(const json::ParseError& e) const {
        if (dropped_ == 0) return e.message;
        const std::size_t line = start_.line + e.line - 1;
        const std::size_t column = e.line == 1 ? start_.column + e.column - 1 : e.column;
        return json::parse_error_text(line, column, e.what);
    }

private:
    // Drops the text before `from` (the reader has passed it) and reads on.
    void keep_from(json::Reader& r, std::size_t from) {
        start_ = start_.after(std::string_view(buf_).substr(0, from));
        dropped_ += from;
        buf_.erase(0, from);
        fill();
        r = json::Reader(view_);
    }
    void fill() {
        while (!eof_ && buf_.size() < window_) {
            if (auto err = (*more_)(buf_, window_ - buf_.size(), eof_)) throw ReadFailure{*err};
        }
        view_ = buf_;
    }

    const ReadMore* more_ = nullptr;
    std::size_t window_ = 0;
    std::size_t low_ = 0;
    std::string buf_;
    std::string_view view_;
    bool eof_ = false;
    // How much of the text lies before the window, and the line and column where it starts.
    std::size_t dropped_ = 0;
    json::TextPlace start_;
};

// Checks the board size a file names against the one its name gives.
std::optional<std::string> grid_size_fault(const json::Value& v, int expected) {
    const auto n = v.is_integer_text() ? v.as_integer() : std::nullopt;
    if (!n) return std::string("« grid_size » n'est pas un nombre entier");
    if (*n == expected) return std::nullopt;
    return "« grid_size » vaut " + v.text + " : fichier d'une autre grille que la " +
           std::to_string(expected);
}

ParseOutcome parse_text(Text& text, std::size_t size_hint, double now, Board& out,
                        int grid_size) {
    using json::Value;
    out.clear();
    json::Reader r(text.view());
    // One step of the reading, from where the reader stands. A step that ends at the
    // window's end may have been cut there (a number, say): it is read again with more text
    // ahead, so that an entry of any size fits while the text is never held whole.
    const auto step = [&](auto&& read) {
        for (;;) {
            const std::size_t start = r.pos();
            try {
                read();
                if (!r.at_end() || text.complete()) return;
            } catch (const json::ParseError&) {
                // Only a fault near the window's end can be the window's.
                if (r.pos() + 16 < r.text().size() || !text.retry(r, start)) throw;
                continue;
            }
            text.retry(r, start);
        }
    };
    const auto ws = [&] { text.skip_ws(r); };
    // A member's name and its colon, with the white space around them.
    const auto member_name = [&](std::string& out) {
        text.refill(r);
        ws();
        step([&] { r.read_string(out); });
        ws();
        step([&] { r.expect(':'); });
        ws();
    };
    // After a member's value: whether another member follows before the object's end.
    const auto another_member = [&] {
        ws();
        if (r.consume(',')) return true;
        if (r.consume('}')) return false;
        r.fail("« , » ou « } » attendu");
    };
    try {
        ws();
        const char first = r.peek();
        if (first != '{') {
            // Whatever follows, this is no knowledge file: nothing more is read.
            if (r.at_end()) r.fail("fin de fichier inattendue");
            // A word is read whole (five letters at most) to tell it from what is no value.
            if (first == 't' || first == 'f' || first == 'n') step([&] { r.read_value(); });
            if (first == '[' || first == '"' || first == '-' || (first >= '0' && first <= '9') ||
                first == 't' || first == 'f' || first == 'n') {
                return {std::string("le document n'est pas un objet")};
            }
            r.fail("valeur attendue");
        }
        r.seek(r.pos() + 1);
        std::string name;
        std::string key;
        bool reserved = false;
        ws();
        if (!r.consume('}')) {
            do {
                member_name(name);
                if (name != "sequences") {
                    Value v;
                    step([&] { v = r.read_value(); });
                    if (name == "grid_size" && grid_size != 0) {
                        if (auto fault = grid_size_fault(v, grid_size)) return {fault};
                    }
                } else {
                    if (r.peek() != '{') {
                        return {std::string("« sequences » n'est pas un objet")};
                    }
                    // A repeated "sequences" member: the last one counts. The room is made
                    // once; making it again for every repetition costs without bound.
                    const bool first_time = !reserved;
                    reserved = true;
                    out.clear();
                    // Entries take at least about 160 bytes of text each. Room is made for
                    // the entries a file can hold, up to a bound: a file of padding (white
                    // space, say) must not cost memory for entries it lacks.
                    if (first_time) out.reserve(std::min<std::size_t>(size_hint / 160, 1 << 20));
                    r.seek(r.pos() + 1);
                    ws();
                    if (!r.consume('}')) {
                        do {
                            member_name(key);
                            if (r.peek() != '{') {
                                return {"l'entrée « " + key + " » n'est pas un objet"};
                            }
                            step([&] {
                                std::size_t p = r.pos();
                                Slot slot;
                                if (fast_entry(r.text(), p, slot, now)) {
                                    r.seek(p);
                                    out.put(key, slot);
                                    return;
                                }
                                Value v = r.read_value(1);
                                bring_value_up_to_date(v, now);
                                out.put_value(key, std::move(v));
                            });
                        } while (another_member());
                    }
                }
            } while (another_member());
        }
        ws();
        if (!r.at_end()) r.fail("données après la fin du document");
    } catch (const json::ParseError& e) {
        return {text.place(e)};
    }
    return {};
}

}  // namespace

std::optional<std::string> parse_file(std::string_view text, double now, Board& out,
                                      int grid_size) {
    Text whole(text);
    return parse_text(whole, text.size(), now, out, grid_size).error;
}

ParseOutcome parse_stream(const ReadMore& more, std::size_t size_hint, double now, Board& out,
                          std::size_t window_bytes, int grid_size) {
    try {
        Text window(more, window_bytes);
        return parse_text(window, size_hint, now, out, grid_size);
    } catch (const ReadFailure& f) {
        return {f.message};
    } catch (const std::bad_alloc&) {
        out.clear();
        return {std::string("mémoire insuffisante"), true};
    }
}

bool write_file(const Board& board, int grid_size, std::string& out,
                const std::function<bool(std::string&)>& drain) {
    constexpr std::size_t CHUNK = 1 << 20;
    if (!drain) out.reserve(out.size() + 64 + board.size() * 200);
    out.append("{\n  \"grid_size\": ");
    append_int(out, grid_size);
    out.append(",\n  \"sequences\": ");
    if (board.empty()) {
        out.append("{}");
    } else {
        out.push_back('{');
        for (std::size_t i = 0; i < board.size(); ++i) {
            out.append(i ? ",\n    " : "\n    ");
            json::append_quoted(out, board.key(i));
            out.append(": ");
            const Slot& s = board.slot(i);
            if (s.general()) {
                json::append_indented(out, board.general(i), 2);
            } else {
                append_compact_entry(out, s);
            }
            if (drain && out.size() >= CHUNK && !drain(out)) return false;
        }
        out.append("\n  }");
    }
    out.append(",\n  \"total_sequences\": ");
    append_int(out, static_cast<long long>(board.size()));
    out.append("\n}");
    return !drain || drain(out);
}

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tolvane::kb
