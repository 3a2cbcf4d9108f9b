#pragma once

// Shared by the analyser and controller tests: a scripted engine that records its calls and
// can hold a call until the test lets it go, and a private temporary directory.


#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analyzer.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"
#include "test_support.hpp"

namespace tolvane::testing_ai {

using Clock = std::chrono::steady_clock;

using test_support::TempDir;

struct Call {
    int grid;
    std::vector<int> moves;
    double budget;
    Clock::time_point at;
};

using Position = std::pair<int, std::vector<int>>;  // board size, moves

// Answers from a script by position; anything unscripted gets the first tree move graded 0
// (stored as "unknown" 0.5, so it never counts as a winning or losing child), or no move
// when there is no tree move.
class ScriptedEngine {
public:
    ScriptedEngine() = default;
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;
    ~ScriptedEngine() { release_all(); }

    EngineFn fn() {
        return [this](int grid, const std::vector<int>& moves, double budget) {
            return call(grid, moves, budget);
        };
    }

    void script(const Position& p, EngineResult r, double delay = 0) {
        std::lock_guard<std::mutex> lock(m_);
        results_[p] = {std::move(r), delay};
    }
    // Calls for this position throw, as an engine out of memory does.
    void fail(const Position& p) {
        std::lock_guard<std::mutex> lock(m_);
        failing_.insert(p);
    }
    void set_default_delay(double seconds) {
        std::lock_guard<std::mutex> lock(m_);
        default_delay_ = seconds;
    }
    // Calls for this position wait until released.
    void hold(const Position& p) {
        std::lock_guard<std::mutex> lock(m_);
        held_.insert(p);
    }
    // Every call but those for `except` waits until released.
    void hold_all_except(const Position& except) {
        std::lock_guard<std::mutex> lock(m_);
        hold_all_ = true;
        hold_except_ = except;
    }
    void release(const Position& p) {
        std::lock_guard<std::mutex> lock(m_);
        held_.erase(p);
        cv_.notify_all();
    }
    void release_all() {
        std::lock_guard<std::mutex> lock(m_);
        held_.clear();
        hold_all_ = false;
        cv_.notify_all();
    }

    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> lock(m_);
        return calls_;
    }
    // Waits until `pred(calls)` holds; false after `timeout` seconds.
    bool wait_until(const std::function<bool(const std::vector<Call>&)>& pred,
                    double timeout = 10.0) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::duration<double>(timeout),
                            [&] { return pred(calls_); });
    }
    bool wait_for_calls(std::size_t n, double timeout = 10.0) {
        return wait_until([n](const std::vector<Call>& c) { return c.size() >= n; }, timeout);
    }
    bool wait_for_call(const Position& p, double timeout = 10.0) {
        return wait_until(
            [&](const std::vector<Call>& calls) {
                for (const Call& c : calls) {
                    if (c.grid == p.first && c.moves == p.second) return true;
                }
                return false;
            },
            timeout);
    }

private:
    EngineResult call(int grid, const std::vector<int>& moves, double budget) {
        const Position p{grid, moves};
        std::unique_lock<std::mutex> lock(m_);
        calls_.push_back({grid, moves, budget, Clock::now()});
        cv_.notify_all();
        cv_.wait(lock, [&] { return !held_.count(p) && !(hold_all_ && p != hold_except_); });
        if (failing_.count(p)) throw std::bad_alloc();
        EngineResult result;
        double delay = default_delay_;
        if (auto it = results_.find(p); it != results_.end()) {
            result = it->second.first;
            delay = it->second.second;
        } else {
            const std::vector<int> tree = GameState(moves, grid).available_moves();
            if (tree.empty()) {
                result = {std::nullopt, -1.0, {}};
            } else {
                result = {tree.front(), 0.0, {}};
            }
        }
        lock.unlock();
        if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        return result;
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Call> calls_;
    std::map<Position, std::pair<EngineResult, double>> results_;
    std::set<Position> held_;
    std::set<Position> failing_;
    bool hold_all_ = false;
    Position hold_except_;
    double default_delay_ = 0;
};

// A clock that stands still until a test moves it on.
class ManualClock {
public:
    std::function<Clock::time_point()> fn() {
        return [this] { return Clock::time_point(std::chrono::nanoseconds(now_.load())); };
    }
    void advance(double seconds) {
        now_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::duration<double>(seconds))
                    .count();
    }

private:
    std::atomic<std::int64_t> now_{1'000'000'000'000};
};

inline bool eventually(const std::function<bool()>& pred, double timeout = 10.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

inline double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace tolvane::testing_ai
