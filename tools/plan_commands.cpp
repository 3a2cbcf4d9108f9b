// plan: the winning move and the pairs that win after it, as the window's plan shows them.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.hpp"
#include "plan.hpp"
#include "solve_request.hpp"

namespace tolvane::tool {

namespace {

using Json = nlohmann::ordered_json;

Json plan_line(const std::string& line) {
    const Request r = parse_request(line);
    if (!r.error.empty()) return Json{{"error", r.error}};
    // The input's members come back as they were given, the plan after them.
    Json out = input_members(line, {"value", "move", "pairs"});
    const Plan plan = plan_for(GameState(r.moves, r.grid));
    out["value"] = outcome_name(plan.outcome);
    out["move"] = plan.move ? Json(*plan.move) : Json(nullptr);
    Json pairs = Json::array();
    for (const auto& [a, b] : plan.pairs) pairs.push_back(Json::array({a, b}));
    out["pairs"] = std::move(pairs);
    return out;
}

}  // namespace

int run_plan(const std::vector<std::string>& args) {
    return answer_lines_of("plan", args, plan_line);
}

}  // namespace tolvane::tool
