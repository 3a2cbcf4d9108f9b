// libFuzzer target: any bytes as one input line of `tolvane-engine solve`. The line parser
// must never crash or throw; a position it accepts is on a known board and made of legal
// moves; and its JSON reader agrees with nlohmann's own parser on every text both accept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ordered_json_reader.hpp"
#include "rules.hpp"
#include "solve_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const tool::Request r = tool::parse_request(line);
    if (r.error.empty()) {
        if (r.grid < tool::MIN_GRID || r.grid > tool::MAX_GRID) std::abort();
        std::vector<int> played;
        for (int m : r.moves) {
            const auto legal = GameState(played, r.grid).get_all_legal_moves();
            if (std::find(legal.begin(), legal.end(), m) == legal.end()) std::abort();
            played.push_back(m);
        }
    }

    const auto ours = read_ordered_json(line);
    const auto theirs = nlohmann::ordered_json::parse(line, nullptr, false);
    // Accepted by ours: nlohmann accepts the same value (the reader only refuses more, for
    // nesting beyond its limit).
    if (ours && (theirs.is_discarded() || *ours != theirs)) std::abort();
    return 0;
}
