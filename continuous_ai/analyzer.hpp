#pragma once

// Public interface of the background analyser; private members may be added. Its thread and
// its lock: docs/threads.md.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine.hpp"
#include "knowledge_base.hpp"
#include "levels.hpp"
#include "move_choice.hpp"

namespace tolvane {

// How learning is paced and bounded; tests shorten or stop time with these.
struct AnalyzerSettings {
    static constexpr double SAVE_MIN_INTERVAL = 60.0;
    static constexpr std::size_t FREE_STUDY_LIMIT = 250000;
    // Free mode saves no sooner than this many seconds after the previous save.
    double save_min_interval = SAVE_MIN_INTERVAL;
    // Free mode's board-by-board scan leaves a board alone once it holds this many entries.
    std::size_t free_study_limit = FREE_STUDY_LIMIT;
    // The clock that paces the saves; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

class ContinuousAnalyzer {
public:
    static constexpr double MIN_TIME_FOR_NEW_DISCOVERY = 1.5;
    static constexpr int SAVE_INTERVAL = 3;
    static constexpr double SAVE_MIN_INTERVAL = AnalyzerSettings::SAVE_MIN_INTERVAL;
    static constexpr std::size_t FREE_STUDY_LIMIT = AnalyzerSettings::FREE_STUDY_LIMIT;

    // Starts the analyser thread at once. `engine` defaults to find_best_move, which shares the
    // turn's exact value with the move choice; it is the one engine of the game (the
    // controller asks the analyser, never an engine of its own).
    explicit ContinuousAnalyzer(KnowledgeBase& knowledge, EngineFn engine = {},
                                AnalyzerSettings settings = {});
    ~ContinuousAnalyzer();  // stops and joins (tests); the process-wide one is never destroyed
    ContinuousAnalyzer(const ContinuousAnalyzer&) = delete;
    ContinuousAnalyzer& operator=(const ContinuousAnalyzer&) = delete;

    // The computer's move at `level`, chosen by choose_move (move_choice.hpp) from what the store
    // holds or the engine finds. Blocks at most time_budget + 1 s; none when there is no move or
    // no answer in time.
    std::optional<int> request_move(int grid, const std::vector<int>& moves, double time_budget,
                                    int level = MAX_LEVEL);
    void clear_active_position();
    // Waits at most 2 s for the thread, then saves the knowledge base on the calling thread.
    void stop();

    KnowledgeBase& knowledge;

    // Observers for tests and benchmarks.
    int positions_analyzed_since_save() const { return positions_analyzed_since_save_.load(); }
    std::uint64_t requests_posted() const;
    std::uint64_t answers_delivered() const;
    // Seconds from taking the latest answered request to delivering its answer.
    double last_answer_seconds() const;

private:
    using Clock = std::chrono::steady_clock;

    void _analyze_loop();
    void _handle_urgent_request();
    // The stored best moves not yet played; none when one of them is no legal move of the
    // position.
    static std::optional<std::vector<int>> _playable_best_moves(int grid,
                                                                const std::vector<int>& position,
                                                                const Entry& entry);
    // The stored answer's moves: `unplayed` (the entry's playable best moves), else the
    // children the store knows to win for the side to move, else, in a position stored as
    // lost, the children it knows to lose; empty when it knows none.
    std::vector<int> _stored_answer(int grid, const std::vector<int>& position, const Entry& entry,
                                    const std::vector<int>& unplayed) const;
    // The engine given to the constructor, or find_best_move.
    EngineResult _engine(int grid, const std::vector<int>& position, double budget) const;
    void _save_position(int grid, const std::vector<int>& position, const EngineResult& result);
    void _explore_freely();
    // Whether it studied a position.
    bool _explore_one_position(double time_limit);

    bool _request_pending() const;
    // Saves when the third position since the last save is stored and the interval has passed.
    void _save_if_due();
    void _saved();
    // The first position the scan offers on one board size, trying ten growing depths.
    std::optional<std::vector<int>> _find_new_position(int grid);
    void _deliver(std::uint64_t number, std::optional<int> move, Clock::time_point taken);
    // Sleeps, waking early on stop or on a new request.
    void _pause(double seconds);

    EngineFn engine_;
    AnalyzerSettings settings_;
    Clock::time_point last_save_;  // analyser thread only
    // The store's change count and the request number when a free-mode pass last found
    // nothing to study.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> idle_;  // analyser thread only
    std::atomic<bool> running_{true};
    std::atomic<int> positions_analyzed_since_save_{0};  // written by the analyser thread only

    // Everything below up to thread_ is guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable answered_;  // urgent_event: an answer was delivered
    std::condition_variable wake_;      // a request was posted, or stop
    std::condition_variable finished_;  // the thread has left its loop
    std::uint64_t request_number_ = 0;  // number of the latest request posted
    std::uint64_t slot_number_ = 0;     // number of the request in the slot
    // The answer of one request, held by its caller as well as by the slot: a later request
    // replaces the slot's record but never touches the one an earlier caller still reads.
    struct Answer {
        bool delivered = false;
        std::optional<int> move;
    };
    std::shared_ptr<Answer> slot_answer_;
    std::uint64_t answers_delivered_ = 0;
    std::optional<int> urgent_grid_;
    std::optional<std::vector<int>> urgent_position_;  // present exactly while a request pends
    std::optional<double> urgent_time_budget_;
    int urgent_level_ = MAX_LEVEL;
    Clock::time_point urgent_posted_;
    int active_grid_ = 20;
    std::optional<std::vector<int>> active_position_ = std::vector<int>{};
    bool thread_done_ = false;
    double last_answer_seconds_ = 0;

    std::thread thread_;
};

}  // namespace tolvane
