#pragma once

// The input lines of `tolvane-engine solve` and `review`: the position a line asks for, or why
// it is refused, and the loop that answers them.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::tool {

// Board sizes the rules are meant for; the five of the game are among them.
constexpr int MIN_GRID = 2;
constexpr int MAX_GRID = 100;

struct Request {
    int grid = 0;
    std::vector<int> moves;
    std::optional<int> level;  // the computer's level, 1..4, when the line names one
    std::string error;         // empty when the line holds a legal position
};

// Never throws on any text: out-of-range numbers, deep nesting, huge objects and invalid UTF-8
// are refused with an error like any other bad line.
Request parse_request(std::string_view line);

// The longest input line a command reads: 4 MiB, the newline not counted. A legal position
// takes a few hundred bytes; a longer line is refused with an "error" line and never held
// whole, so that a command's memory stays bounded (about 90 MB at worst) whatever it is sent.
constexpr std::size_t MAX_LINE_BYTES = std::size_t{4} << 20;

// Reads the next line of `in` into `line` (without its newline). A line longer than `max` is
// read to its end but not kept: `line` then holds its first `max` bytes and the result is
// TOO_LONG. END when nothing is left to read.
enum class LineRead { LINE, TOO_LONG, END };
LineRead read_line(std::istream& in, std::string& line, std::size_t max = MAX_LINE_BYTES);

// Answers each line of standard input that is not blank with one JSON line, flushed at once;
// a line whose answer throws, or longer than MAX_LINE_BYTES, gets an "error" line, and the
// next line is read all the same. Returns the exit code: 1 when standard input failed, else 0.
int answer_lines(const std::function<nlohmann::ordered_json(const std::string&)>& answer);

// answer_lines for a command that takes no words after its name: any word gets the usage line
// and exit code 2.
int answer_lines_of(const char* command, const std::vector<std::string>& args,
                    const std::function<nlohmann::ordered_json(const std::string&)>& answer);

// The members of a line already read as an object, without those the answer writes itself:
// the answer's own members come after the input's, in the answer's order.
nlohmann::ordered_json input_members(std::string_view line,
                                     std::initializer_list<const char*> answered);

}  // namespace tolvane::tool
