/*
 * Holds the rules of the game: which numbers connect, which moves are open and when play ends. A
 * GameState keeps the moves in order, and legality is worked out afresh from the last move and a
 * mask of played numbers. available_moves gives the tree moves, which leave out 1;
 * get_all_legal_moves and is_finished build on it and add the 1 and dead prime cases.
 */
#include "rules.hpp"

#include <algorithm>

namespace tolvane {

bool is_prime(long long n) {
    if (n <= 100) {
        return std::find(PRIMES_UP_TO_100.begin(), PRIMES_UP_TO_100.end(), n) !=
               PRIMES_UP_TO_100.end();
    }
    if (n % 2 == 0) return false;
    // A composite has a factor no larger than its root: for 101 the loop tries 3, 5, 7 and 9, then
    // stops since 121 > 101.
    for (long long i = 3; i * i <= n; i += 2) {
        if (n % i == 0) return false;
    }
    return true;
}

// Dead means that even the double is off the board: with max_n = 10, 7 is dead (14 > 10) but 5 is
// not.
bool is_dead_prime(long long n, long long max_n) {
    return is_prime(n) && 2 * n > max_n;
}

bool connected(long long a, long long b) {
    // Zero would make the remainder below undefined.
    if (a == 0 || b == 0) return false;
    return a % b == 0 || b % a == 0;
}

GameState::GameState(std::vector<int> moves, int max_n, Player current_player)
    : moves_(std::move(moves)), max_n_(max_n), current_player_(current_player) {}

std::optional<int> GameState::last_move() const {
    if (moves_.empty()) return std::nullopt;
    return moves_.back();
}

std::vector<bool> GameState::played_mask() const {
    std::vector<bool> played(static_cast<size_t>(std::max(max_n_, 0)) + 1, false);
    for (int m : moves_) {
        // Numbers off the board are skipped, since they have no slot in the mask.
        if (m >= 0 && m <= max_n_) played[static_cast<size_t>(m)] = true;
    }
    return played;
}

std::vector<int> GameState::available_moves() const {
    std::vector<int> result;
    const int n = max_n_;
    if (moves_.empty()) {
        for (int x = 2; x <= n; x += 2) result.push_back(x);
        return result;
    }
    const auto played = played_mask();
    const int last = moves_.back();
    if (last == 1) {
        for (int x = 1; x <= n; ++x) {
            if (!played[static_cast<size_t>(x)] && is_dead_prime(x, n)) result.push_back(x);
        }
        // With no dead prime left, play falls through to the loop below, where 1 connects to every
        // number.
        if (!result.empty()) return result;
    }
    for (int x = 2; x <= n; ++x) {
        if (!played[static_cast<size_t>(x)] && !is_dead_prime(x, n) && connected(x, last)) {
            result.push_back(x);
        }
    }
    return result;
}

std::vector<int> GameState::get_all_legal_moves() const {
    std::vector<int> result = available_moves();
    if (moves_.empty()) return result;
    const auto played = played_mask();
    if (max_n_ >= 1 && !played[1]) result.push_back(1);
    const int last = moves_.back();
    for (int x = max_n_; x >= max_n_ / 2 + 1; --x) {
        if (x < 1) break;
        // After a 1, available_moves has already returned the dead primes, so the std::find test
        // prevents duplicates.
        if (!played[static_cast<size_t>(x)] && is_dead_prime(x, max_n_) &&
            (connected(x, last) || last == 1) &&
            std::find(result.begin(), result.end(), x) == result.end()) {
            result.push_back(x);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool GameState::is_finished() const {
    if (!available_moves().empty()) return false;
    if (moves_.empty()) return true;
    const auto played = played_mask();
    // An unplayed 1 is still a legal move: with max_n = 10 after 6, 3, 9 the tree is empty, yet
    // the game goes on.
    if (max_n_ >= 1 && !played[1]) return false;
    const int last = moves_.back();
    for (int x = max_n_; x >= max_n_ / 2 + 1; --x) {
        if (x < 1) break;
        if (!played[static_cast<size_t>(x)] && is_dead_prime(x, max_n_) &&
            (connected(x, last) || last == 1)) {
            return false;
        }
    }
    return true;
}

// The move is appended unchecked and this state stays unchanged, so searches can branch from it
// freely.
GameState GameState::copy_with_move(int move, Player next_player) const {
    std::vector<int> next = moves_;
    next.push_back(move);
    return GameState(std::move(next), max_n_, next_player);
}

}  // namespace tolvane
