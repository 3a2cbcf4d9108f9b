// libFuzzer target: any bytes as a knowledge file. The reader must never crash, and whatever
// it accepts must be written in the layout, read back to the same board and written again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kb::Board board;
    if (kb::parse_file(text, 1734265804.52, board)) return 0;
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
