// libFuzzer target: any bytes as a knowledge file. The reader must never crash, and whatever
// it accepts must be written in the layout, read back to the same board and written again to
// the same bytes. Read a small window at a time, the same bytes give the same board or the
// same failure, told at the same line and column.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kb::Board board;
    const std::optional<std::string> whole_error = kb::parse_file(text, 1734265804.52, board);

    // A window of 16 to 512 bytes, filled a few bytes at a time.
    std::size_t at = 0;
    const kb::ReadMore more = [&](std::string& buf, std::size_t want, bool& eof) {
        const std::size_t n = std::min({want, text.size() - at, std::size_t{3}});
        buf.append(text.substr(at, n));
        at += n;
        if (n == 0) eof = true;
        return std::optional<std::string>();
    };
    kb::Board streamed;
    const kb::ParseOutcome windowed = kb::parse_stream(more, size, 1734265804.52, streamed,
                                                        std::size_t{16} << (size ? data[0] % 6 : 0));
    if (windowed.error != whole_error) std::abort();
    if (!whole_error) {
        std::string a, b;
        kb::write_file(board, 20, a);
        kb::write_file(streamed, 20, b);
        if (a != b) std::abort();
    }
    if (whole_error) return 0;
    std::string first;
    kb::write_file(board, 20, first);
    kb::Board again;
    if (auto err = kb::parse_file(first, 0.0, again)) {
        std::abort();  // the store could not read its own file
    }
    if (again.size() != board.size()) std::abort();
    for (std::size_t i = 0; i < board.size(); ++i) {
        if (again.key(i) != board.key(i)) std::abort();
    }
    std::string second;
    kb::write_file(again, 20, second);
    if (second != first) std::abort();
    // The readers of every entry answer without failing.
    for (std::size_t i = 0; i < again.size(); ++i) {
        const Entry e = again.entry(i);
        (void)e.outcome();
        (void)e.confidence();
        (void)e.timestamp();
        (void)e.best_moves();
        (void)e.to_json();
    }
    return 0;
}
