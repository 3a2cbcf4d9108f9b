#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tolvane {

enum class Player { IA, HUMAN };

constexpr Player other(Player p) { return p == Player::HUMAN ? Player::IA : Player::HUMAN; }

// The board sizes a game is played on, in their usual order.
inline constexpr std::array<int, 5> BOARD_SIZES = {20, 30, 40, 50, 100};

inline constexpr std::array<int, 25> PRIMES_UP_TO_100 = {2,  3,  5,  7,  11, 13, 17, 19, 23,
                                                         29, 31, 37, 41, 43, 47, 53, 59, 61,
                                                         67, 71, 73, 79, 83, 89, 97};

// Whether a sorted list of moves holds x.
inline bool contains_sorted(const std::vector<int>& sorted, int x) {
    return std::binary_search(sorted.begin(), sorted.end(), x);
}

bool is_prime(long long n);
bool is_dead_prime(long long n, long long max_n);

// Divides or is a multiple of; zero is connected to nothing (avoids a division by zero
// on positions that legal play cannot produce).
bool connected(long long a, long long b);

// One position. Never changes after construction: playing a move makes a new state.
class GameState {
public:
    GameState(std::vector<int> moves, int max_n, Player current_player = Player::IA);

    const std::vector<int>& moves() const { return moves_; }
    int max_n() const { return max_n_; }
    Player current_player() const { return current_player_; }

    std::optional<int> last_move() const;
    // Tree moves: what the computer's search considers, ascending.
    std::vector<int> available_moves() const;
    // Every move the side to move may play, ascending.
    std::vector<int> get_all_legal_moves() const;
    // Whether the side to move may play `move`.
    bool is_legal(int move) const { return contains_sorted(get_all_legal_moves(), move); }
    bool is_finished() const;
    GameState copy_with_move(int move, Player next_player) const;

private:
    std::vector<bool> played_mask() const;

    std::vector<int> moves_;
    int max_n_;
    Player current_player_;
};

}  // namespace tolvane
