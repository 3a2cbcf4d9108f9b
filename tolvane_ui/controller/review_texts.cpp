/*
 * Turns a game's review and its extras into text, looking up sentences by key and filling their
 * named slots. review_lines runs the review, takes the opening sentence from
 * first_mistake_sentence and one line a move from review_move_line, and review_text joins them
 * into a single string. Sides are told apart by move index throughout: even indexes belong to
 * whoever opened. Nothing is kept between calls, so each text follows the language in force when
 * it is built.
 */
#include "review_texts.hpp"

#include "i18n.hpp"

namespace tolvane {

namespace {

// How many of a thing, with the singular or plural text.
std::string count_text(int n, const char* one, const char* many) {
    return fill(T(n == 1 ? one : many), "n", std::to_string(n));
}

// The key of a sentence whose subject is the list of `moves`: "…_many" once the list is
// shortened, as "2, 4, 6 and 7 more" takes a plural verb in some languages.
std::string subject_key(const std::string& key, const std::vector<int>& moves) {
    // Uses the same limit as moves_list_text, so the plural sentence appears exactly when the list
    // is shortened: five moves keep the plain key, six take "_many".
    return moves.size() > MOVES_LISTED_IN_FULL ? key + "_many" : key;
}

}  // namespace

std::string fill(std::string text, const std::string& name, const std::string& value) {
    return fill_slots(std::move(text), {{name.c_str(), value}});
}

// Characters of UTF-8 text: every byte that does not continue a character.
std::size_t char_count(const std::string& text) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. "é" is the
    // bytes C3 A9, so only C3 counts and the result is 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string pad_left(const std::string& text, std::size_t width) {
    const std::size_t n = char_count(text);
    // Text already wide enough is returned whole, never cut. The test also guards the subtraction:
    // width - n is unsigned and would wrap to a huge count if n were larger.
    return n >= width ? text : std::string(width - n, ' ') + text;
}

std::string pad_right(const std::string& text, std::size_t width) {
    const std::size_t n = char_count(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

Player side_of(std::size_t index, Player first_player) {
    return index % 2 == 0 ? first_player : other(first_player);
}

Player reviewed_loser(const GameFields& g) {
    if (!g.state) return Player::HUMAN;
    // Must come before the game_in_progress test, or a game played to its end and no longer in
    // progress would be taken for a resignation.
    if (g.state->is_finished()) return g.state->current_player();
    if (!g.game_in_progress) return Player::HUMAN;  // resigned
    const int side = losing_side(g.state->max_n(), g.state->moves());
    return side == 0 ? g.first_player : other(g.first_player);
}

std::string moves_list_text(const std::vector<int>& moves) {
    if (moves.size() > MOVES_LISTED_IN_FULL) {
        constexpr std::size_t named = 3;
        std::string text;
        for (std::size_t i = 0; i < named; ++i) {
            text += (i > 0 ? ", " : "") + std::to_string(moves[i]);
        }
        // Six moves give three names and "3 more"; the limit of five ensures that the three
        // indexes read above exist.
        return text + " " + fill(T("review.and_more"), "n", std::to_string(moves.size() - named));
    }
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Only the last separator is the word: three moves give one comma, then "or"; two give
        // just "or".
        if (i > 0) text += i + 1 == moves.size() ? " " + T("review.or") + " " : ", ";
        text += std::to_string(moves[i]);
    }
    return text;
}

std::string first_mistake_sentence(const GameReview& review, Player first_player, Player loser) {
    // first_mistakes is indexed by order of play, not by Player: 0 is the side that opened, 1 the
    // other.
    const std::size_t side = loser == first_player ? 0 : 1;
    const bool human = loser == Player::HUMAN;
    const auto& first = review.first_mistakes[side];
    if (!first) return T(human ? "review.no_chance_you" : "review.no_chance_ai");
    const MoveReview& m = review.moves[*first];
    std::string text =
        T(subject_key(human ? "review.mistake_you" : "review.mistake_ai", m.winning).c_str());
    // The stored index counts from 0 and the reader's move numbers from 1, so index 4 is shown as
    // move 5.
    text = fill(text, "n", std::to_string(*first + 1));
    text = fill(text, "move", std::to_string(m.move));
    return fill(text, "winning", moves_list_text(m.winning));
}

std::string review_move_line(std::size_t index, const MoveReview& move, const std::string& side,
                             const ReviewColumns& columns) {
    // The extra 1 in the first two widths makes room for the "." and the ":". With an index width
    // of 2, move 5 becomes " 5." and lines up with "12.". Default columns ask for a width of 1
    // there, which adds no space.
    std::string line = pad_left(std::to_string(index + 1) + ".", columns.index + 1) + " " +
                       pad_right(side + ":", columns.side + 1) + " " +
                       pad_left(std::to_string(move.move), columns.move);
    switch (move.mark) {
        case ReviewMark::kept:
            return line + "   \u2713 " + T("review.kept");
        case ReviewMark::gave_away:
            return line + "   \u2717 " + T("review.gave_away") + " (" +
                   fill(T(subject_key("review.would_have_won", move.winning).c_str()), "moves",
                        moves_list_text(move.winning)) +
                   ")";
        case ReviewMark::lost:
            break;
    }
    return line + "   \u2022 " + T("review.lost");
}

ReviewLines review_lines(int grid, const std::vector<int>& moves, Player first_player,
                         Player loser, const std::string& human, const std::string& computer,
                         bool aligned) {
    const GameReview review = review_game(grid, moves);
    ReviewLines out{first_mistake_sentence(review, first_player, loser), {}};
    ReviewColumns columns;
    if (aligned) {
        // Widths come from the largest values possible: 12 moves on board 100 give 2 for the
        // number and 3 for the move. Names are measured in characters, as an accented letter takes
        // several bytes.
        columns = {std::to_string(review.moves.size()).size(),
                   std::max(char_count(human), char_count(computer)),
                   std::to_string(grid).size()};
    }
    for (std::size_t i = 0; i < review.moves.size(); ++i) {
        const std::string& side = side_of(i, first_player) == Player::HUMAN ? human : computer;
        out.lines.push_back(
            {review_move_line(i, review.moves[i], side, columns), review.moves[i].mark});
    }
    return out;
}

std::string review_text(const ReviewLines& review) {
    // This newline and the one before each line make the empty line in between, and leave none
    // after the last move.
    std::string text = review.sentence + "\n";
    for (const ReviewLine& line : review.lines) text += "\n" + line.text;
    return text;
}

std::string started_from_text(const std::vector<int>& moves, int start_moves) {
    if (start_moves <= 0) return std::string();
    std::string list;
    // Bounded by both counts, so a start_moves larger than the list names only the moves there
    // are.
    for (int i = 0; i < start_moves && i < static_cast<int>(moves.size()); ++i) {
        list += (i > 0 ? ", " : "") + std::to_string(moves[i]);
    }
    return fill(T("playon.started_from"), "moves", list);
}

std::string game_extras_text(int level, int hints_used, int take_backs, ExtrasForm form) {
    std::string text;
    // window_text is a callable so that the translation is looked up only for WINDOW; the other
    // two forms write the fixed label, whatever the current language.
    const auto add = [&](bool shown, const char* label, int n, const auto& window_text) {
        if (!shown) return;
        switch (form) {
        case ExtrasForm::EXPORT:
            text += std::string(label) + ": " + std::to_string(n) + "\n";
            break;
        case ExtrasForm::COPY:
            text += std::string(label) + " : " + std::to_string(n) + "\n";
            break;
        case ExtrasForm::WINDOW:
            // The separator is added only once something precedes it, so a skipped level leaves no
            // leading dot.
            text += (text.empty() ? "" : " \u00b7 ") + window_text();
            break;
        }
    };
    add(level != DEFAULT_LEVEL, "Niveau", level,
        [&] { return fill(T("extras.level"), "n", std::to_string(level)); });
    add(hints_used > 0, "Indices", hints_used,
        [&] { return count_text(hints_used, "extras.hint", "extras.hints"); });
    add(take_backs > 0, "Coups repris", take_backs,
        [&] { return count_text(take_backs, "extras.take_back", "extras.take_backs"); });
    return text;
}

}  // namespace tolvane
