#pragma once

// Public interface of the background analyser; private members may be added.

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "engine.hpp"
#include "knowledge_base.hpp"

namespace tolvane {

using EngineFn = std::function<EngineResult(int grid_size, const std::vector<int>& moves,
                                            double time_budget)>;

class ContinuousAnalyzer {
public:
    static constexpr double MIN_TIME_FOR_NEW_DISCOVERY = 1.5;
    static constexpr int SAVE_INTERVAL = 3;

    // Starts the analyser thread at once. `engine` defaults to find_best_move.
    explicit ContinuousAnalyzer(KnowledgeBase& knowledge, EngineFn engine = {});
    ~ContinuousAnalyzer();  // stops and joins (tests); the process-wide one is never destroyed
    ContinuousAnalyzer(const ContinuousAnalyzer&) = delete;
    ContinuousAnalyzer& operator=(const ContinuousAnalyzer&) = delete;

    // Blocks at most time_budget + 1 s; none when there is no move or no answer in time.
    std::optional<int> request_move(int grid, const std::vector<int>& moves, double time_budget);
    void clear_active_position();
    // Waits at most 2 s for the thread, then saves the knowledge base on the calling thread.
    void stop();

    KnowledgeBase& knowledge;
};

}  // namespace tolvane
