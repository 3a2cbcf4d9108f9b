/*
 * Turns lines of JSON text into checked positions and runs the loop that answers them.
 * answer_lines_of refuses extra words and hands over to answer_lines, which takes bounded lines
 * from read_line, passes the usable ones to the command's callback and prints the JSON that comes
 * back. Refusals travel as text in Request::error, so a bad line becomes an answer and the loop
 * goes on. input_members parses the same text again and relies on parse_request having accepted
 * it.
 */
#include "solve_request.hpp"

#include <algorithm>
#include <iostream>
#include <limits>
#include <optional>

#include "ordered_json_reader.hpp"
#include "levels.hpp"
#include "rules.hpp"

namespace tolvane::tool {

namespace {

using Json = nlohmann::ordered_json;

// A whole number, the ones beyond the range of long long held at its end (they are refused
// by the range checks all the same).
std::optional<long long> whole(const Json& v) {
    // Tested first because is_number_integer is true for unsigned values too, and
    // 18446744073709551615 cast to long long would be -1. Here it becomes 9223372036854775807. 2.0
    // is a float and yields nullopt.
    if (v.is_number_unsigned()) {
        const auto u = v.get<Json::number_unsigned_t>();
        return u > static_cast<Json::number_unsigned_t>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    if (v.is_number_integer()) return v.get<long long>();
    return std::nullopt;
}

}  // namespace

// On an error, grid may already be set while moves is still empty, so callers test error first.
Request parse_request(std::string_view line) {
    Request r;
    const auto parsed = read_ordered_json(line);
    if (!parsed) {
        r.error = "not a JSON value";
        return r;
    }
    const Json& in = *parsed;
    if (!in.is_object()) {
        r.error = "expected an object with \"grid\" and \"moves\"";
        return r;
    }
    const auto grid = in.find("grid");
    const auto g = grid == in.end() ? std::nullopt : whole(*grid);
    if (!g) {
        r.error = "\"grid\" must be a whole number";
        return r;
    }
    if (*g < MIN_GRID || *g > MAX_GRID) {
        r.error = "\"grid\" must be between " + std::to_string(MIN_GRID) + " and " +
                  std::to_string(MAX_GRID);
        return r;
    }
    r.grid = static_cast<int>(*g);
    const auto moves = in.find("moves");
    if (moves == in.end() || !moves->is_array()) {
        r.error = "\"moves\" must be a list of whole numbers";
        return r;
    }
    std::vector<int> played;
    for (const auto& m : *moves) {
        const auto x = whole(m);
        if (!x) {
            r.error = "\"moves\" must be a list of whole numbers";
            return r;
        }
        // A move is judged in the position left by those before it, so the state is rebuilt from
        // the accepted prefix. The range test precedes is_legal so that the cast loses nothing.
        // With two moves accepted, a bad third is reported as number 3.
        const GameState state(played, r.grid);
        if (*x < 1 || *x > r.grid || !state.is_legal(static_cast<int>(*x))) {
            r.error = "move " + m.dump() + " (number " + std::to_string(played.size() + 1) +
                      " in the list) is not legal";
            return r;
        }
        played.push_back(static_cast<int>(*x));
    }
    r.moves = std::move(played);
    if (const auto level = in.find("level"); level != in.end()) {
        const auto l = whole(*level);
        if (!l || *l < MIN_LEVEL || *l > MAX_LEVEL) {
            r.error = "\"level\" must be a whole number from " + std::to_string(MIN_LEVEL) +
                      " to " + std::to_string(MAX_LEVEL);
            return r;
        }
        r.level = static_cast<int>(*l);
    }
    return r;
}

LineRead read_line(std::istream& in, std::string& line, std::size_t max) {
    line.clear();
    // Read in pieces: a line beyond `max` is never held whole.
    char piece[64 * 1024];
    bool any = false;
    bool too_long = false;
    for (;;) {
        // For "abc\n" gcount is 4 and got drops to 3. An empty line gives 1, then 0, and newline
        // alone sets `any`, which keeps it apart from the end of input.
        in.getline(piece, sizeof piece);
        auto got = static_cast<std::size_t>(in.gcount());
        // Without eof or fail, the newline ended the line and counts in gcount.
        const bool newline = !in.fail() && !in.eof();
        if (newline) --got;
        any = any || got > 0 || newline;
        // The append below is capped at room, so this cannot wrap. With max 5, "abcdefg" leaves
        // "abcde" and sets too_long; the loop still runs on to the newline, so the next call
        // starts at a new line.
        const std::size_t room = max - line.size();
        if (got > room) too_long = true;
        line.append(piece, std::min(got, room));
        if (newline || in.eof() || in.bad()) break;
        // fail without eof: the piece was full and the line goes on.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    if (!any) return LineRead::END;
    return too_long ? LineRead::TOO_LONG : LineRead::LINE;
}

int answer_lines(const std::function<Json(const std::string&)>& answer) {
    std::string line;
    for (;;) {
        const LineRead read = read_line(std::cin, line);
        if (read == LineRead::END) break;
        if (read == LineRead::LINE && line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json out;
        if (read == LineRead::TOO_LONG) {
            out = Json{{"error", "line longer than " + std::to_string(MAX_LINE_BYTES) +
                                     " bytes: not read"}};
        } else {
            try {
                out = answer(line);
            } catch (const std::exception& e) {
                // One bad line never ends the session.
                out = Json{{"error", std::string("cannot handle this line: ") + e.what()}};
            }
        }
        // The replace handler substitutes invalid UTF-8; the strict default would throw, and this
        // call is outside the try.
        std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n'
                  << std::flush;
        if (std::cin.eof() || std::cin.bad()) break;
    }
    return std::cin.bad() ? 1 : 0;
}

int answer_lines_of(const char* command, const std::vector<std::string>& args,
                    const std::function<Json(const std::string&)>& answer) {
    if (!args.empty()) {
        std::cerr << "usage: tolvane-engine " << command << '\n';
        return 2;
    }
    return answer_lines(answer);
}

Json input_members(std::string_view line, std::initializer_list<const char*> answered) {
    // Dereferenced unchecked, hence the need for an accepted line. Assigning to an existing key of
    // an ordered object keeps its old place, so without the erase a "value" sent before "grid"
    // would stay ahead of it in the answer.
    Json out = *read_ordered_json(line);
    for (const char* member : answered) out.erase(member);
    return out;
}

}  // namespace tolvane::tool
