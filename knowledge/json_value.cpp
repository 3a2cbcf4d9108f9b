/*
 * Turns JSON text into order-keeping values and values back into text. Reader moves a single
 * position, p_, through its buffer: read_value recurses into containers and leaves strings and
 * numbers to read_string and read_number_token. A fault is thrown as a ParseError placed at p_, so
 * p_ must stand on the fault before fail() is called. Numbers stay text from reading to writing
 * and are converted only when as_double or as_integer is asked. In an object, names[i] belongs to
 * items[i], so the two lists must grow together.
 */
#include "json_value.hpp"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <unordered_map>

namespace tolvane::json {

namespace {

// Deeper documents are refused instead of exhausting the stack.
constexpr int MAX_NESTING = 512;
// Objects up to this many members find a repeated name by a plain search.
constexpr std::size_t LINEAR_MEMBERS = 16;

// Expects a code point up to 0x10FFFF that is no surrogate; read_string rules those out before
// calling. The lead byte carries the top bits and each later byte six more: 0x20AC gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence starting at s[i] (non-ASCII lead byte), or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    std::uint32_t cp;
    // C0 and C1 could only start overlong forms of ASCII, and F5 upwards would pass 0x10FFFF, so
    // neither is taken as a lead byte. A stray continuation byte, 80 to BF, also falls through to
    // 0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses code points written longer than they need to be, such as E0 80 80 for 0, and
    // four-byte values above 0x10FFFF, which F4 can still start.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    // Surrogates are halves of UTF-16 pairs and have no valid UTF-8 form of their own.
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

}  // namespace

Value Value::string(std::string s) {
    Value v;
    v.kind = Kind::String;
    v.text = std::move(s);
    return v;
}

Value Value::number_int(long long n) {
    Value v;
    v.kind = Kind::Number;
    v.text = std::to_string(n);
    return v;
}

Value Value::number_float(double d) {
    Value v;
    if (!std::isfinite(d)) return v;
    v.kind = Kind::Number;
    v.text = format_double(d);
    return v;
}

// Works on the text, not the magnitude: "100" is an integer while "100.0" and "1e999" are not,
// though the first two are equal as doubles.
bool Value::is_integer_text() const {
    return kind == Kind::Number && text.find_first_of(".eE") == std::string::npos;
}

// Gives null for a missing name and for a value that is no object. The pointer leads into `items`,
// so adding a member may leave it dangling.
const Value* Value::find(std::string_view name) const {
    if (kind != Kind::Object) return nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return &items[i];
    }
    return nullptr;
}

// Searches all names on each call, so building a large object through it costs quadratic time;
// read_value switches to a map for that reason. It does not check that the value is an object.
void Value::set(std::string name, Value v) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            items[i] = std::move(v);
            return;
        }
    }
    names.push_back(std::move(name));
    items.push_back(std::move(v));
}

double Value::as_double() const {
    if (kind != Kind::Number) return 0.0;
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    // An out-of-range result leaves `d` untouched at 0, so the error code has to be checked:
    // "1e999" must come out as infinity, not 0.
    if (r.ec == std::errc()) return d;
    // Beyond the double range: infinity or zero, read in the C locale whatever the
    // process's locale is.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text.c_str(), nullptr, c_locale);
}

// Digits beyond the range of long long give nothing rather than a clipped number:
// 9223372036854775807 is read, 9223372036854775808 is not.
std::optional<long long> Value::as_integer() const {
    if (!is_integer_text()) return std::nullopt;
    long long n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

// Takes the shortest digits and the decimal exponent from to_chars, then lays them out itself.
// Zero comes out as "0.0", and negative zero keeps its sign.
void append_double(std::string& out, double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    // buf holds "[-]d[.ddd]e[+-]XX" with the shortest digits that read back the same.
    const char* p = buf;
    const char* end = r.ptr;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[32];
    int nd = 0;
    const char* q = p;
    // Gathers the digits without the point, so that "1.25e+01" leaves "125" with exponent 1 and
    // the point can be set anew.
    for (; q < end && *q != 'e'; ++q) {
        if (*q != '.') digits[nd++] = *q;
    }
    int exp = 0;
    // from_chars accepts a minus sign but not a plus sign, so the plus has to be stepped over.
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), end, exp);
    if (exp >= -4 && exp < 16) {
        // The zeros after the point number one less than the negated exponent: 1.2e-04 has digits
        // "12" and exponent -4, giving "0." + "000" + "12".
        if (exp < 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out.append(digits, static_cast<std::size_t>(nd));
        } else if (nd <= exp + 1) {
            out.append(digits, static_cast<std::size_t>(nd));
            out.append(static_cast<std::size_t>(exp + 1 - nd), '0');
            out.append(".0");
        } else {
            out.append(digits, static_cast<std::size_t>(exp + 1));
            out.push_back('.');
            out.append(digits + exp + 1, static_cast<std::size_t>(nd - exp - 1));
        }
    } else {
        out.push_back(digits[0]);
        if (nd > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<std::size_t>(nd - 1));
        }
        out.push_back('e');
        out.push_back(exp < 0 ? '-' : '+');
        const int a = exp < 0 ? -exp : exp;
        // Pads the exponent to at least two digits, so 1e-5 is written "1e-05"; larger exponents
        // keep their own length, as in "1e+100".
        if (a < 10) out.push_back('0');
        out.append(std::to_string(a));
    }
}

std::string format_double(double d) {
    std::string s;
    append_double(s, d);
    return s;
}

// Copies stretches of plain bytes in one go and stops only where an escape is needed; `run` marks
// the start of the stretch not yet copied. Bytes from 0x80 up pass through unchecked, so the text
// must already be valid UTF-8.
void append_quoted(std::string& out, std::string_view s) {
    static const char* const HEX = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default:
                out.append("\\u00");
                out.push_back(HEX[c >> 4]);
                out.push_back(HEX[c & 0xF]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

// The opening bracket goes where the output stands, without indentation, so a container can follow
// its member name on the same line. `level` indents the closing bracket, and the items go one
// level deeper.
void append_indented(std::string& out, const Value& v, int level) {
    switch (v.kind) {
        case Value::Kind::Null:
            out.append("null");
            return;
        case Value::Kind::False:
            out.append("false");
            return;
        case Value::Kind::True:
            out.append("true");
            return;
        case Value::Kind::Number:
            out.append(v.text);
            return;
        case Value::Kind::String:
            append_quoted(out, v.text);
            return;
        case Value::Kind::Array:
        case Value::Kind::Object:
            break;
    }
    const bool obj = v.kind == Value::Kind::Object;
    // Without this an empty container would be spread over two lines.
    if (v.items.empty()) {
        out.append(obj ? "{}" : "[]");
        return;
    }
    out.push_back(obj ? '{' : '[');
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('\n');
        append_indent(out, level + 1);
        if (obj) {
            append_quoted(out, v.names[i]);
            out.append(": ");
        }
        append_indented(out, v.items[i], level + 1);
    }
    out.push_back('\n');
    append_indent(out, level);
    out.push_back(obj ? '}' : ']');
}

void append_compact(std::string& out, const Value& v) {
    // Scalars look the same in both layouts, so the indented writer handles them and the level has
    // no effect.
    if (v.kind != Value::Kind::Array && v.kind != Value::Kind::Object) {
        append_indented(out, v, 0);
        return;
    }
    const bool obj = v.kind == Value::Kind::Object;
    out.push_back(obj ? '{' : '[');
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) out.push_back(',');
        if (obj) {
            append_quoted(out, v.names[i]);
            out.push_back(':');
        }
        append_compact(out, v.items[i]);
    }
    out.push_back(obj ? '}' : ']');
}

std::string canonical_number(std::string_view token) {
    // Integers are kept digit for digit, however long, and so lose no precision. Numbers with a
    // fraction or an exponent are rewritten: "1.50" becomes "1.5" and "1e2" becomes "100.0".
    if (token.find_first_of(".eE") == std::string_view::npos) return std::string(token);
    double d = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), d);
    // Out of the double range: keep the text, which still reads as JSON.
    if (r.ec != std::errc() || !std::isfinite(d)) return std::string(token);
    return format_double(d);
}

void Reader::fail(const std::string& what) const {
    // The reader keeps no line count while it runs; the place is worked out from the start of the
    // text only when an error is raised.
    const TextPlace at = TextPlace{}.after(s_.substr(0, p_));
    throw ParseError{parse_error_text(at.line, at.column, what), at.line, at.column, what};
}

TextPlace TextPlace::after(std::string_view text) const {
    TextPlace at = *this;
    for (char c : text) {
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

std::string parse_error_text(std::size_t line, std::size_t column, const std::string& what) {
    return "JSON invalide ligne " + std::to_string(line) + " colonne " + std::to_string(column) +
           " : " + what;
}

// White space is skipped before the test, so an error points at the offending character and not at
// the blanks before it.
void Reader::expect(char c) {
    skip_ws();
    if (peek() != c) fail(std::string("« ") + c + " » attendu");
    ++p_;
}

// Each turn of the loop copies a run of plain ASCII and then deals with the one byte that ended
// it: closing quote, control character, UTF-8 sequence or escape. On failure `out` is left with
// the part decoded so far.
void Reader::read_string(std::string& out) {
    out.clear();
    if (peek() != '"') fail("chaîne attendue");
    ++p_;
    for (;;) {
        std::size_t run = p_;
        while (p_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[p_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p_;
        }
        out.append(s_.data() + run, p_ - run);
        if (p_ >= s_.size()) fail("chaîne non terminée");
        const auto c = static_cast<unsigned char>(s_[p_]);
        if (c == '"') {
            ++p_;
            return;
        }
        if (c < 0x20) fail("caractère de contrôle dans une chaîne");
        if (c >= 0x80) {
            // Checking while reading means that decoded strings hold valid UTF-8, which
            // append_quoted later writes out as it is.
            const std::size_t n = utf8_sequence(s_, p_);
            if (n == 0) fail("UTF-8 invalide");
            out.append(s_.data() + p_, n);
            p_ += n;
            continue;
        }
        // backslash
        if (p_ + 1 >= s_.size()) fail("chaîne non terminée");
        const char e = s_[p_ + 1];
        // Steps over the backslash and the letter together, so read4 finds p_ on the first hex
        // digit.
        p_ += 2;
        switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                const auto read4 = [&]() -> std::uint32_t {
                    if (p_ + 4 > s_.size()) fail("échappement \\u incomplet");
                    std::uint32_t v = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = hex_digit(s_[p_ + static_cast<std::size_t>(k)]);
                        if (h < 0) fail("échappement \\u invalide");
                        v = (v << 4) | static_cast<std::uint32_t>(h);
                    }
                    // p_ moves only once all four digits are good, so an error points at the first
                    // digit of the group.
                    p_ += 4;
                    return v;
                };
                std::uint32_t cp = read4();
                // A low half may only follow a high half; the pair is consumed together below, so
                // one met here stands alone.
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail("demi-code de substitution isolé");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (p_ + 2 > s_.size() || s_[p_] != '\\' || s_[p_ + 1] != 'u') {
                        fail("demi-code de substitution isolé");
                    }
                    p_ += 2;
                    const std::uint32_t lo = read4();
                    if (lo < 0xDC00 || lo > 0xDFFF) fail("demi-code de substitution isolé");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                // Steps back from after the escape to its letter, so the error points at the
                // letter that is not allowed.
                p_ -= 1;
                fail("échappement invalide");
        }
    }
}

// The returned view leads into the reader's buffer and lasts only as long as that does. A token
// ends where the grammar does: "012" yields "0", and the digits left over are for the caller to
// refuse.
std::string_view Reader::read_number_token() {
    const std::size_t start = p_;
    bool is_float = false;
    std::size_t stop = p_;
    const std::size_t end = scan_number(s_, p_, is_float, &stop);
    if (end == std::string_view::npos) {
        // For "1.x" the scan breaks off at the x, so the error is placed there and not at the
        // start of the number.
        p_ = stop;
        fail("nombre invalide");
    }
    p_ = end;
    return s_.substr(start, p_ - start);
}

// Reads one value and stops right after it; text that follows is left to the caller. The top value
// has depth 0, so a scalar may lie inside 512 containers, while one container more around it is
// refused.
Value Reader::read_value(int depth) {
    if (depth > MAX_NESTING) fail("imbrication trop profonde");
    skip_ws();
    Value v;
    const char c = peek();
    if (c == '{' || c == '[') {
        const bool obj = c == '{';
        v.kind = obj ? Value::Kind::Object : Value::Kind::Array;
        ++p_;
        // An empty container is accepted only here, before the loop. After a comma the loop
        // demands another item, so "[1,]" fails.
        if (consume(obj ? '}' : ']')) return v;
        std::string name;
        // Member places by name once an object is large: a plain search per member would
        // make reading quadratic.
        std::unordered_map<std::string, std::size_t> places;
        for (;;) {
            if (obj) {
                skip_ws();
                // `name` may have been moved from in the previous turn; read_string clears it
                // first, so reusing it is fine.
                read_string(name);
                expect(':');
                Value item = read_value(depth + 1);
                if (v.items.size() < LINEAR_MEMBERS) {
                    v.set(std::move(name), std::move(item));
                } else {
                    // True once per object, when its 17th member arrives: the 16 names placed by
                    // set() are entered, and from then on the map is kept up member by member.
                    if (places.empty()) {
                        for (std::size_t i = 0; i < v.names.size(); ++i) {
                            places.emplace(v.names[i], i);
                        }
                    }
                    // The map takes a copy of the name, which leaves `name` free to be moved into
                    // the list. A repeated name is not inserted, and its stored index says which
                    // item to replace: the later value wins and the first place stays.
                    const auto [it, fresh] = places.emplace(name, v.items.size());
                    if (fresh) {
                        v.names.push_back(std::move(name));
                        v.items.push_back(std::move(item));
                    } else {
                        v.items[it->second] = std::move(item);
                    }
                }
            } else {
                v.items.push_back(read_value(depth + 1));
            }
            skip_ws();
            if (consume(',')) continue;
            if (consume(obj ? '}' : ']')) return v;
            fail(obj ? "« , » ou « } » attendu" : "« , » ou « ] » attendu");
        }
    }
    if (c == '"') {
        v.kind = Value::Kind::String;
        read_string(v.text);
        return v;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        v.kind = Value::Kind::Number;
        v.text = canonical_number(read_number_token());
        return v;
    }
    const auto word = [&](std::string_view w, Value::Kind k) {
        // substr stops at the end of the text, so a word cut short such as "tru" simply compares
        // unequal.
        if (s_.substr(p_, w.size()) != w) fail("valeur attendue");
        p_ += w.size();
        v.kind = k;
        return v;
    };
    if (c == 't') return word("true", Value::Kind::True);
    if (c == 'f') return word("false", Value::Kind::False);
    if (c == 'n') return word("null", Value::Kind::Null);
    // peek() gives a zero byte at the end as well as for a real one in the text; at_end() tells
    // the two apart for the message.
    fail(at_end() ? "fin de fichier inattendue" : "valeur attendue");
}

}  // namespace tolvane::json
