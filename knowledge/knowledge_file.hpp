#pragma once

// The knowledge file: its text read into a board, and a board written as its text, in the
// exact layout. Internal to the knowledge base; tests, benchmarks and the fuzz target use it
// directly.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board.hpp"

namespace tolvane::kb {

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
    // The reading ran out of memory: the failure says nothing of the text.
    bool out_of_memory = false;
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

}  // namespace tolvane::kb
