#include "game.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <mutex>
#include <sstream>
#include <vector>

#include "analyzer.hpp"
#include "file_io.hpp"
#include "i18n.hpp"
#include "preferences.hpp"
#include "knowledge_base.hpp"
#include "locations.hpp"
#include "practice_flow.hpp"
#include "review_texts.hpp"

namespace tolvane {

KnowledgeBase* TolvaneGame::_kb = nullptr;
ContinuousAnalyzer* TolvaneGame::_analyzer = nullptr;

namespace {

// How long the computer fights back when the analyser gave no usable answer: the player has
// waited the whole thinking time already.
constexpr double FALLBACK_SECONDS = 0.2;

std::string local_date_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

// A name stays on its one line: line breaks and other control characters become blanks.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return text;
}

}  // namespace

void Score::increment(Player winner) {
    if (winner == Player::IA) {
        ++ia;
    } else {
        ++human;
    }
}

std::string Score::display_text() const {
    // Shown on one line: the names are cut as one line shows them, the counts stay.
    return line_text(i18n().get("game.ai")) + " : " + std::to_string(ia) + "    " +
           line_text(i18n().get("game.you")) + " : " + std::to_string(human);
}

TolvaneGame::TolvaneGame(int grid_size, double time_budget, std::optional<std::string> player_name,
                         Player first_player) {
    fields_.grid_size = grid_size;
    fields_.time_budget = time_budget;
    fields_.player_name =
        player_name && !player_name->empty() ? *player_name : i18n().get("player.default");
    fields_.first_player = first_player;

    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    // Never destroyed: the analyser thread may still be mid-step when the process ends.
    if (!_kb) {
        // Read beside the window's start: a full store takes longer to read than the window
        // takes to show, and nothing needs it before the computer's first move.
        _kb = new KnowledgeBase(user_data_path("knowledge"), KnowledgeBase::Loading::IN_BACKGROUND);
        // A second copy of the game on the same data plays without writing knowledge files.
        _kb->claim_folder();
    }
    if (!_analyzer) _analyzer = new ContinuousAnalyzer(*_kb);
}

GameFields TolvaneGame::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fields_;
}

bool TolvaneGame::new_game(bool force) {
    auto f = locked();
    if (f->game_in_progress && !force) return false;
    f->first_player = other(f->whole_game_first.value_or(f->first_player));
    f->whole_game_first.reset();
    start(*f, GameState({}, f->grid_size, f->first_player), 0);
    return true;
}

void TolvaneGame::start(GameFields& f, GameState position, int start_moves) {
    f.state = std::move(position);
    f.game_in_progress = true;
    ++f.game_number;
    ++f.position_number;
    f.hints_used = 0;
    f.take_backs = 0;
    f.hint.reset();
    f.start_moves = start_moves;
}

bool TolvaneGame::new_game_from(const std::vector<int>& moves, Player first_player, bool force) {
    auto f = locked();
    if (f->game_in_progress && !force) return false;
    GameState position({}, f->grid_size, first_player);
    for (int m : moves) {
        if (!position.is_legal(m)) return false;
        position = position.copy_with_move(m, other(position.current_player()));
    }
    if (position.is_finished()) return false;
    if (!f->whole_game_first) f->whole_game_first = f->first_player;
    f->first_player = first_player;
    start(*f, std::move(position), static_cast<int>(moves.size()));
    return true;
}

void TolvaneGame::finish(GameFields& f, Player winner) {
    f.score.increment(winner);
    f.game_in_progress = false;
    FinishedGame g;
    g.ended = utc_now_text();
    g.board = f.state ? f.state->max_n() : f.grid_size;
    g.level = f.level;
    g.human_opened = f.first_player == Player::HUMAN;
    g.human_won = winner == Player::HUMAN;
    g.moves = f.state ? static_cast<int>(f.state->moves().size()) : 0;
    g.hints = f.hints_used;
    g.take_backs = f.take_backs;
    g.start_moves = f.start_moves;
    f.last_game = g;
    f.unrecorded = std::move(g);
    f.unrecorded_moves = f.state ? f.state->moves() : std::vector<int>{};
}

void TolvaneGame::record_ended() {
    std::optional<FinishedGame> ended;
    std::vector<int> moves;
    {
        auto f = locked();
        ended.swap(f->unrecorded);
        moves.swap(f->unrecorded_moves);
    }
    // Recorded the moment the game is decided, whatever the window does next; a write that
    // fails keeps the game for the next one, and says so.
    if (!ended) return;
    record_finished_game(*ended);
    // The review runs here too, outside the lock: on board 100 it takes a moment.
    const std::vector<Mistake> mistakes = game_mistakes(*ended, moves);
    if (!mistakes.empty()) add_mistakes(mistakes);
}

std::pair<bool, std::optional<Player>> TolvaneGame::apply_move(GameFields& f, int move) {
    if (!f.game_in_progress || !f.state) return {false, std::nullopt};
    if (!f.state->is_legal(move)) return {false, std::nullopt};
    const Player next = other(f.state->current_player());
    f.state = f.state->copy_with_move(move, next);
    ++f.position_number;
    f.hint.reset();
    if (f.state->is_finished()) {
        const Player winner = other(next);
        finish(f, winner);
        return {true, winner};
    }
    return {true, std::nullopt};
}

std::pair<bool, std::optional<Player>> TolvaneGame::play_move(int move) {
    std::pair<bool, std::optional<Player>> played;
    {
        auto f = locked();
        played = apply_move(*f, move);
    }
    record_ended();
    return played;
}

void TolvaneGame::configure(int grid_size, double time_budget, const std::string& player_name,
                            int level) {
    auto f = locked();
    f->grid_size = grid_size;
    f->time_budget = time_budget;
    f->player_name = player_name;
    f->level = level;
}

bool TolvaneGame::is_current(std::uint64_t game_number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fields_.game_number == game_number;
}

bool TolvaneGame::is_running(std::uint64_t game_number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fields_.game_number == game_number && fields_.game_in_progress;
}

bool TolvaneGame::end_game(std::uint64_t game_number) {
    {
        auto f = locked();
        if (f->game_number != game_number) return false;
        f->game_in_progress = false;
    }
    // After the controller's lock is released: the analyser's is never taken inside it.
    if (_analyzer != nullptr) _analyzer->clear_active_position();
    return true;
}

bool TolvaneGame::resign(std::uint64_t game_number) {
    {
        auto f = locked();
        if (f->game_number != game_number || !f->game_in_progress) return false;
        finish(*f, Player::IA);
    }
    record_ended();
    return true;
}

void TolvaneGame::shut_down() {
    record_ended();
    flush_record();
    if (_analyzer != nullptr) _analyzer->stop();
}

const KnowledgeBase* TolvaneGame::knowledge() const {
    return _analyzer != nullptr ? &_analyzer->knowledge : nullptr;
}

bool TolvaneGame::still_asked(const GameFields& f, std::uint64_t game, std::uint64_t position,
                              const std::vector<int>& moves) {
    return f.game_number == game && f.position_number == position && f.game_in_progress &&
           f.state && f.state->moves() == moves &&
           f.state->current_player() == Player::IA;
}

std::pair<std::optional<int>, std::optional<Player>> TolvaneGame::ai_move(
    std::optional<std::uint64_t> game_number) {
    // Whichever way the turn ends, a move that ended the game is recorded once the lock is
    // let go (the guard outlives every lock taken below).
    struct RecordOnReturn {
        TolvaneGame& game;
        ~RecordOnReturn() { game.record_ended(); }
    } record_on_return{*this};
    int grid;
    std::vector<int> moves;
    double budget;
    std::uint64_t game;
    std::uint64_t position;
    int level;
    {
        auto f = locked();
        if (!f->state || f->state->current_player() != Player::IA) return {};
        if (game_number && *game_number != f->game_number) return {};
        grid = f->grid_size;
        moves = f->state->moves();
        budget = f->time_budget;
        game = f->game_number;
        position = f->position_number;
        level = f->level;
    }
    // The wait happens outside the lock so that the window can still read and resign.
    std::optional<int> answer;
    try {
        answer = _analyzer->request_move(grid, moves, budget, level);
    } catch (const std::exception&) {
        // No memory left to post the request: the move choice is asked below.
    }
    {
        auto f = locked();
        // A new game, another move or a take-back came meanwhile: this answer belongs to a
        // position that is gone.
        if (!still_asked(*f, game, position, moves)) return {};
        if (answer) {
            const auto [accepted, winner] = apply_move(*f, *answer);
            if (accepted) return {answer, winner};
        }
    }
    // No answer in time, or a move the rules refuse (a damaged store, say): the turn is not
    // left without a move. Worked out outside the lock, as the analyser's is.
    TurnRequest turn;
    turn.grid = grid;
    turn.moves = moves;
    turn.level = level;
    turn.budget = FALLBACK_SECONDS;
    const std::optional<int> move = choose_move(turn, {}, false).move;
    auto f = locked();
    if (!move || !still_asked(*f, game, position, moves)) return {};
    const auto [accepted, winner] = apply_move(*f, *move);
    if (!accepted) return {};
    return {move, winner};
}

std::optional<Hint> TolvaneGame::hint() {
    std::optional<GameState> state;
    std::uint64_t position;
    int level;
    {
        auto f = locked();
        if (!f->game_in_progress || !f->state || f->state->current_player() != Player::HUMAN) {
            return std::nullopt;
        }
        if (f->hint) return f->hint;
        state = f->state;
        position = f->position_number;
        level = f->level;
    }
    // Worked out outside the lock, as every engine call is.
    const std::optional<Hint> found = hint_for(*state, level);
    auto f = locked();
    if (f->position_number != position || !found) return std::nullopt;
    if (!f->hint) {
        f->hint = found;
        ++f->hints_used;
    }
    return f->hint;
}

bool TolvaneGame::show_hint(int move, bool winning) {
    auto f = locked();
    if (!f->game_in_progress || !f->state || f->state->current_player() != Player::HUMAN) {
        return false;
    }
    if (!f->state->is_legal(move)) return false;
    if (!f->hint) ++f->hints_used;
    f->hint = Hint{move, winning};
    return true;
}

bool TolvaneGame::take_back() {
    auto f = locked();
    if (!f->game_in_progress || !f->state || f->state->current_player() != Player::HUMAN) {
        return false;
    }
    std::vector<int> moves = f->state->moves();
    // On the human's turn the last move is the computer's; before it comes the human's own.
    // A game played on from a position goes back no further than where it started.
    if (moves.size() < static_cast<std::size_t>(f->start_moves) + 2) return false;
    moves.resize(moves.size() - 2);
    f->state = GameState(std::move(moves), f->state->max_n(), Player::HUMAN);
    ++f->position_number;
    ++f->take_backs;
    f->hint.reset();
    return true;
}

ExportResult TolvaneGame::write_export(const std::filesystem::path& path,
                                       const std::string& player_name, bool with_review) {
    try {
        const GameFields f = snapshot();
        const std::string human = one_line(player_name);
        const std::string computer = one_line(i18n().get("game.ai"));
        const auto side_name = [&](Player p) { return p == Player::HUMAN ? human : computer; };
        const std::vector<int> moves = f.state ? f.state->moves() : std::vector<int>{};

        std::ostringstream out;
        out << "Partie Tolvane-U\n"
            << "Grille: " << f.grid_size << "\n"
            << "Temps de réflexion: " << number_text(f.time_budget) << " s\n"
            << "Démarrée par: " << side_name(f.first_player) << "\n"
            << "Joueur: " << human << "\n"
            << "Date: " << local_date_time() << "\n"
            << "Coups: " << moves.size() << "\n";
        out << game_extras_text(f.level, f.hints_used, f.take_backs, ExtrasForm::EXPORT);
        // A game played on from a position says where it started, in the game's language.
        const std::string started = started_from_text(moves, f.start_moves);
        if (!started.empty()) out << one_line(started) << "\n";
        out << "\n";
        Player side = f.first_player;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            out << (i + 1) << ". " << side_name(side) << ": " << moves[i] << "\n";
            side = other(side);
        }
        if (with_review && f.state) {
            out << "\n" << one_line(T("review.title")) << "\n"
                << review_text(review_lines(f.state->max_n(), moves, f.first_player,
                                            reviewed_loser(f), human, computer))
                << "\n";
        }
        // Written beside the chosen name and renamed over it: a full disk or a crash leaves the
        // former file whole.
        return file_io::write_chosen_file(path, out.str());
    } catch (const std::exception&) {
        return ExportResult::FAILED;
    }
}

}  // namespace tolvane
