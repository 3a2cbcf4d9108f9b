// review: the marks of every move of a game, from the exact values, as the game's review
// window shows them.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.hpp"
#include "ordered_json_reader.hpp"
#include "review.hpp"
#include "solve_request.hpp"

namespace tolvane::tool {

namespace {

using Json = nlohmann::ordered_json;

Json review_line(const std::string& line) {
    const Request r = parse_request(line);
    if (!r.error.empty()) return Json{{"error", r.error}};
    // The input's members come back as they were given, the review after them.
    Json out = input_members(line, {"marks", "first_mistakes"});
    const GameReview review = review_game(r.grid, r.moves);
    Json marks = Json::array();
    for (const MoveReview& m : review.moves) {
        Json mark;
        mark["move"] = m.move;
        mark["mark"] = mark_name(m.mark);
        mark["winning"] = m.winning;
        marks.push_back(std::move(mark));
    }
    out["marks"] = std::move(marks);
    auto index = [](const std::optional<std::size_t>& i) { return i ? Json(*i) : Json(nullptr); };
    out["first_mistakes"] = Json{{"first", index(review.first_mistakes[0])},
                                 {"second", index(review.first_mistakes[1])}};
    return out;
}

}  // namespace

int run_review(const std::vector<std::string>& args) {
    return answer_lines_of("review", args, review_line);
}

}  // namespace tolvane::tool
