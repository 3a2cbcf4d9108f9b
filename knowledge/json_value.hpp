#pragma once

// A small order-keeping JSON value and the text forms the knowledge files use. Only the rare
// entries that do not fit the compact record are held this way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::json {

struct Value {
    enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };

    Kind kind = Kind::Null;
    // Number: its text as it will be written (integers as read, floats in shortest form).
    // String: the decoded UTF-8 content.
    std::string text;
    std::vector<Value> items;        // array elements, or object member values
    std::vector<std::string> names;  // object member names, parallel to items

    static Value object() {
        Value v;
        v.kind = Kind::Object;
        return v;
    }
    static Value string(std::string s);
    static Value number_int(long long n);
    // Non-finite values have no JSON form and become null.
    static Value number_float(double d);

    bool is_object() const { return kind == Kind::Object; }
    bool is_number() const { return kind == Kind::Number; }
    // A number written without fraction or exponent.
    bool is_integer_text() const;
    const Value* find(std::string_view name) const;
    // Sets a member, keeping the place of an existing one (the later value wins).
    void set(std::string name, Value v);
    double as_double() const;  // numbers only
    std::optional<long long> as_integer() const;
};

// End of the JSON number token that starts at `p`, or npos when none does (then `stop`, if
// given, is where it broke off); `is_float` tells whether it has a fraction or an exponent.
inline std::size_t scan_number(std::string_view s, std::size_t p, bool& is_float,
                               std::size_t* stop = nullptr) {
    const auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    const auto broke_off = [&] {
        if (stop != nullptr) *stop = p;
        return std::string_view::npos;
    };
    is_float = false;
    if (p < s.size() && s[p] == '-') ++p;
    if (!digit(p)) return broke_off();
    if (s[p] == '0') {
        ++p;
    } else {
        while (digit(p)) ++p;
    }
    if (p < s.size() && s[p] == '.') {
        is_float = true;
        ++p;
        if (!digit(p)) return broke_off();
        while (digit(p)) ++p;
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        is_float = true;
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        if (!digit(p)) return broke_off();
        while (digit(p)) ++p;
    }
    return p;
}


// Shortest text that reads back as the same double: fixed notation with ".0" on whole values
// for decimal exponents from -4 to 15, otherwise "d.ddde+XX". Finite values only. The one rule
// for the numbers of the knowledge files (the preferences file has its own: number_text).
void append_double(std::string& out, double d);
std::string format_double(double d);
// JSON string literal with quotes; non-ASCII kept as UTF-8.
void append_quoted(std::string& out, std::string_view s);
// Indented layout (2 spaces per level) starting at `level`; no trailing line break.
void append_indented(std::string& out, const Value& v, int level);
// Compact layout without spaces.
void append_compact(std::string& out, const Value& v);

// Strict reader over a text buffer. Errors carry a position and a short description.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::size_t pos() const { return p_; }
    void seek(std::size_t p) { p_ = p; }
    bool at_end() const { return p_ >= s_.size(); }
    char peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }

    void skip_ws() {
        while (p_ < s_.size()) {
            const char c = s_[p_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++p_;
        }
    }
    // Consumes `c` after white space, or fails.
    void expect(char c);
    bool consume(char c) {
        skip_ws();
        if (peek() == c) {
            ++p_;
            return true;
        }
        return false;
    }
    // Reads a string literal (p at the opening quote) into `out`.
    void read_string(std::string& out);
    // Reads a number token and returns its raw text.
    std::string_view read_number_token();
    Value read_value(int depth = 0);

    [[noreturn]] void fail(const std::string& what) const;
    std::string_view text() const { return s_; }

private:
    std::string_view s_;
    std::size_t p_ = 0;
};

struct ParseError {
    std::string message;
    // Where it lies in the reader's text, and what went wrong, for a caller that reads a
    // window of a larger text and places it again.
    std::size_t line = 0;
    std::size_t column = 0;
    std::string what;
};
// The message of a fault at a place of a text.
std::string parse_error_text(std::size_t line, std::size_t column, const std::string& what);

// A place in a text, from line 1, column 1: every byte but a line break is one column.
struct TextPlace {
    std::size_t line = 1;
    std::size_t column = 1;
    // The place reached by reading `text` on from this one.
    TextPlace after(std::string_view text) const;
};

// Canonical text of a number token (as `Value::text`).
std::string canonical_number(std::string_view token);

}  // namespace tolvane::json
