#include "analyzer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "rules.hpp"

namespace tolvane {
namespace {

constexpr double LOOP_PAUSE = 0.01;
constexpr double IDLE_PAUSE = 0.5;
constexpr double FREE_MODE_BUDGET = 0.5;
constexpr double SHORT_BUDGET = 0.1;
constexpr double ANSWER_MARGIN = 1.0;
constexpr double STOP_WAIT = 2.0;
constexpr int SCAN_MIN_DEPTH = 6;
constexpr int SCAN_DEPTHS = 10;
// Caps the caller's wait so that absurd budgets cannot overflow the clock arithmetic.
constexpr double LONGEST_WAIT = 1e7;

// The active board size first, then the others in their usual order.
std::vector<int> grid_order(int active) {
    std::vector<int> order;
    if (std::find(BOARD_SIZES.begin(), BOARD_SIZES.end(), active) != BOARD_SIZES.end()) {
        order.push_back(active);
    }
    for (int g : BOARD_SIZES) {
        if (g != active) order.push_back(g);
    }
    return order;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::steady_clock::duration to_duration(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // also NaN
    seconds = std::min(seconds, LONGEST_WAIT);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

ContinuousAnalyzer::ContinuousAnalyzer(KnowledgeBase& kb, EngineFn engine,
                                       AnalyzerSettings settings)
    : knowledge(kb), engine_(std::move(engine)), settings_(std::move(settings)) {
    if (!settings_.clock) settings_.clock = [] { return Clock::now(); };
    // The files hold what was just loaded: the first free-mode save waits a whole interval.
    last_save_ = settings_.clock();
    thread_ = std::thread([this] { _analyze_loop(); });
}

ContinuousAnalyzer::~ContinuousAnalyzer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    } else {
        // stop() let the thread go on its own: it still uses this object until it leaves.
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return thread_done_; });
    }
}

std::uint64_t ContinuousAnalyzer::requests_posted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_number_;
}

std::uint64_t ContinuousAnalyzer::answers_delivered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_delivered_;
}

double ContinuousAnalyzer::last_answer_seconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_answer_seconds_;
}

std::optional<int> ContinuousAnalyzer::request_move(int grid, const std::vector<int>& moves,
                                                    double time_budget, int level) {
    const auto answer = std::make_shared<Answer>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The whole request becomes visible at once, with the previous answer out of the way.
        slot_number_ = ++request_number_;
        urgent_grid_ = grid;
        urgent_position_ = moves;
        urgent_time_budget_ = time_budget;
        urgent_level_ = level;
        urgent_posted_ = Clock::now();
        slot_answer_ = answer;
        active_grid_ = grid;
        active_position_ = moves;
    }
    wake_.notify_all();
    // The thinking time counts from when the store is read: a large store read beside the
    // window's start may take longer than the whole wait, and the first turn would be lost.
    knowledge.wait_loaded();
    const auto deadline = Clock::now() + to_duration(time_budget + ANSWER_MARGIN);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!answered_.wait_until(lock, deadline, [&] { return answer->delivered; })) {
        return std::nullopt;
    }
    return answer->move;
}

void ContinuousAnalyzer::clear_active_position() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_position_.reset();
}

void ContinuousAnalyzer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    bool ended;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended = finished_.wait_for(lock, to_duration(STOP_WAIT), [this] { return thread_done_; });
    }
    if (thread_.joinable()) {
        // A step still running (an engine call) finishes on its own; this object is never
        // destroyed while it can, so the thread may be left to it.
        if (ended) {
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    knowledge.save();
}

void ContinuousAnalyzer::_analyze_loop() {
    // Every step needs the store: a request posted while it is read is the first step after.
    knowledge.wait_loaded();
    while (running_) {
        try {
            if (_request_pending()) {
                _handle_urgent_request();
            } else {
                _explore_freely();
            }
        } catch (const std::exception&) {
            // A failed step (out of memory in the engine, say) must not end the thread; its
            // caller, if any, gets none when the wait runs out.
        }
        _pause(LOOP_PAUSE);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    thread_done_ = true;
    finished_.notify_all();
}

bool ContinuousAnalyzer::_request_pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return urgent_position_.has_value();
}

void ContinuousAnalyzer::_pause(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, to_duration(seconds),
                   [&] { return !running_ || urgent_position_.has_value(); });
}

void ContinuousAnalyzer::_deliver(std::uint64_t number, std::optional<int> move,
                                  Clock::time_point taken) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!urgent_position_ || slot_number_ != number) return;  // replaced meanwhile: dropped
    last_answer_seconds_ = seconds_since(taken);
    slot_answer_->delivered = true;
    slot_answer_->move = move;
    slot_answer_.reset();
    ++answers_delivered_;
    urgent_grid_.reset();
    urgent_position_.reset();
    urgent_time_budget_.reset();
    answered_.notify_all();
}

void ContinuousAnalyzer::_handle_urgent_request() {
    TurnRequest turn;
    std::uint64_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!urgent_position_) return;
        turn.grid = *urgent_grid_;
        turn.moves = *urgent_position_;
        turn.budget = *urgent_time_budget_;
        turn.level = urgent_level_;
        // The thinking time counts from the request, a step in progress included.
        turn.start = urgent_posted_;
        number = slot_number_;
    }
    const auto start = Clock::now();
    const int grid = turn.grid;
    const std::vector<int>& position = turn.moves;
    const double budget = turn.budget;

    // An entry that names a move the position does not allow was not written by this store:
    // for this answer it counts as absent, and the engine's result replaces it.
    const std::optional<Entry> entry = knowledge.get(grid, position);
    std::optional<std::vector<int>> playable;
    if (entry && entry->confidence() >= CERTAIN_CONFIDENCE &&
        (playable = _playable_best_moves(grid, position, *entry))) {
        turn.stored = _stored_answer(grid, position, *entry, *playable);
        // A certain entry that knows no move: the engine answers briefly, and nothing is stored.
        if (turn.stored->empty()) turn.engine_budget = SHORT_BUDGET;
        const TurnChoice choice = choose_move(turn, engine_);
        _deliver(number, choice.move, start);
        // The rest of the thinking time goes into exploring, one position at a time, until
        // the player replies: a new request is taken after the step in progress.
        while (running_ && !_request_pending()) {
            const double passed = seconds_since(start);
            if (passed >= budget) break;
            const double remaining = budget - passed;
            if (remaining < MIN_TIME_FOR_NEW_DISCOVERY) break;
            // Nothing to study: wait for the reply (or the end of the time) rather than spin.
            if (!_explore_one_position(remaining)) _pause(remaining);
        }
        return;
    }

    const TurnChoice choice = choose_move(turn, engine_);
    if (choice.found) {
        _save_position(grid, position, *choice.found);
        knowledge.save();
        _saved();
    }
    _deliver(number, choice.move, start);
}

std::optional<std::vector<int>> ContinuousAnalyzer::_playable_best_moves(
    int grid, const std::vector<int>& position, const Entry& entry) {
    std::vector<int> unplayed;
    std::vector<int> legal;
    for (int m : entry.best_moves()) {
        if (std::find(position.begin(), position.end(), m) != position.end()) continue;
        // Worked out once, at the first stored move not yet played.
        if (unplayed.empty()) legal = GameState(position, grid).get_all_legal_moves();
        if (!std::binary_search(legal.begin(), legal.end(), m)) return std::nullopt;
        unplayed.push_back(m);
    }
    return unplayed;
}

std::vector<int> ContinuousAnalyzer::_stored_answer(int grid, const std::vector<int>& position,
                                                    const Entry& entry,
                                                    const std::vector<int>& unplayed) const {
    if (!unplayed.empty()) return unplayed;
    std::vector<int> known = knowledge.find_winning_children(grid, position);
    if (known.empty() && entry.known_outcome() == Outcome::lose) {
        known = knowledge.find_losing_children(grid, position);
    }
    std::sort(known.begin(), known.end());
    return known;
}

EngineResult ContinuousAnalyzer::_engine(int grid, const std::vector<int>& position,
                                         double budget) const {
    return engine_ ? engine_(grid, position, budget) : find_best_move(grid, position, budget);
}

void ContinuousAnalyzer::_save_position(int grid, const std::vector<int>& position,
                                        const EngineResult& result) {
    if (!result.move) {
        knowledge.update(grid, position, Outcome::lose, 1.0, 0, {});
    } else {
        const double magnitude = std::abs(result.score);
        const double confidence = magnitude == 1.0 ? 1.0 : std::max(0.5, magnitude);
        const Outcome outcome = result.score > 0   ? Outcome::win
                                : result.score < 0 ? Outcome::lose
                                                   : Outcome::unknown;
        knowledge.update(grid, position, outcome, confidence, 0, result.best_moves);
    }
    ++positions_analyzed_since_save_;
    _save_if_due();
}

void ContinuousAnalyzer::_save_if_due() {
    if (positions_analyzed_since_save_ < SAVE_INTERVAL) return;
    // Saves are paced by time as well: a fast engine would otherwise rewrite the files
    // several times a second. Until the interval has passed, the count goes on.
    const double since = std::chrono::duration<double>(settings_.clock() - last_save_).count();
    if (since < settings_.save_min_interval) return;
    knowledge.save();
    _saved();
}

void ContinuousAnalyzer::_saved() {
    positions_analyzed_since_save_ = 0;
    last_save_ = settings_.clock();
}

std::optional<std::vector<int>> ContinuousAnalyzer::_find_new_position(int grid) {
    // Growth is bounded: a full board gains no entries from the scan.
    if (knowledge.count(grid) >= settings_.free_study_limit) return std::nullopt;
    const int first = std::max(knowledge.min_depth(grid), SCAN_MIN_DEPTH);
    for (int depth = first; depth < first + SCAN_DEPTHS; ++depth) {
        if (auto found = knowledge.find_unanalyzed_position(grid, depth)) return found;
    }
    return std::nullopt;
}

void ContinuousAnalyzer::_explore_freely() {
    if (_request_pending()) return;
    const std::uint64_t changes = knowledge.changes();
    int grid;
    std::optional<std::vector<int>> active;
    std::uint64_t requests;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        grid = active_grid_;
        active = active_position_;
        requests = request_number_;
    }
    // A pass that found nothing finds nothing again until a request comes or the store
    // changes: until then the analyser only sleeps.
    if (idle_ && idle_->first == changes && idle_->second == requests) {
        _pause(IDLE_PAUSE);
        return;
    }
    idle_.reset();

    if (active) {
        const GameState state(*active, grid);
        for (int move : state.available_moves()) {
            if (_request_pending()) return;
            std::vector<int> child = *active;
            child.push_back(move);
            if (!knowledge.get(grid, child)) {
                _save_position(grid, child, _engine(grid, child, FREE_MODE_BUDGET));
                return;
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A request may have put another position there meanwhile.
        if (active_position_ == active && active_grid_ == grid) active_position_.reset();
    }

    for (int g : grid_order(grid)) {
        if (_request_pending()) return;
        if (auto position = _find_new_position(g)) {
            _save_position(g, *position, _engine(g, *position, FREE_MODE_BUDGET));
            return;
        }
    }
    idle_ = std::make_pair(changes, requests);
    _pause(IDLE_PAUSE);
}

bool ContinuousAnalyzer::_explore_one_position(double time_limit) {
    const auto start = Clock::now();
    int active;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active = active_grid_;
    }
    for (int g : grid_order(active)) {
        if (seconds_since(start) > time_limit) return false;
        if (auto position = _find_new_position(g)) {
            const double remaining = time_limit - seconds_since(start);
            if (remaining < SHORT_BUDGET) return false;
            _save_position(g, *position, _engine(g, *position, remaining));
            return true;
        }
    }
    return false;
}

}  // namespace tolvane
