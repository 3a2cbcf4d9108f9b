/*
 * Turns the record's text into a PlayerRecord in one pass over the parser's events. parse_record
 * hands a Reader to the parser; opening a container pushes a Frame that says what its members
 * mean, scalars fill that frame or the game or puzzle being built, and closing it checks that it
 * is complete and stores it in `record`. A handler that returns false ends the parse, and the
 * half-filled record is dropped. Only when a root member of an unknown name was met is the text
 * parsed again as a document, to copy such members.
 */
#include "record_reader.hpp"

#include <climits>
#include <cstdint>
#include <vector>

#include "ordered_json_reader.hpp"

namespace tolvane {

namespace {

// A whole number written as the record writes it (no sign, no leading zero).
std::optional<int> key_number(const std::string& key) {
    // Six digits at most keep `n` within 999999, so the sum below cannot overflow. Leading zeros
    // are refused so that one number has one spelling: "0" and "20" pass, "020" does not.
    if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Wider than key_number: "020" and "1234567" pass here but not there. At the root such a name is
// refused instead of being kept as an unknown member.
bool all_digits(const std::string& key) {
    return key.find_first_not_of("0123456789") == std::string::npos;
}

// "YYYY-MM-DDTHH:MM:SSZ".
bool is_time_text(const std::string& s) {
    // Each `d` stands for one digit, and the rest must match as it is. Only the form is checked,
    // not the calendar: a month of 99 passes.
    static constexpr char form[] = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != sizeof form - 1) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (form[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != form[i]) return false;
    }
    return true;
}

// The record read event by event, without a document in memory: a record of 100,000 games is
// some 6 MB of small arrays, which a document would hold as a million values. Any value out of
// place makes the whole text no record.
class Reader {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    PlayerRecord record;
    bool others = false;  // a member of a name this version does not know

    bool null() { return scalar(Scalar{}); }
    bool boolean(bool) { return scalar(Scalar{}); }
    // The parser sends numbers with a minus sign here and other integers to number_unsigned. A
    // negative one becomes OTHER, which a count refuses but an unknown member may hold.
    bool number_integer(std::int64_t n) {
        return n < 0 ? scalar(Scalar{}) : scalar(Scalar{Scalar::COUNT, n});
    }
    bool number_unsigned(std::uint64_t n) {
        // Past the largest count it would read back as another number.
        if (n > static_cast<std::uint64_t>(LLONG_MAX)) return scalar(Scalar{});
        return scalar(Scalar{Scalar::COUNT, static_cast<long long>(n)});
    }
    bool number_float(double, const std::string&) { return scalar(Scalar{}); }
    bool string(std::string& s) {
        Scalar v{Scalar::TEXT};
        v.text = &s;
        return scalar(v);
    }
    bool binary(binary_t&) { return false; }
    // Kept until the value arrives: scalar() and open() look here for its name. Array elements
    // have none, so games and puzzles go by Frame::index instead.
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    enum Ctx {
        ROOT,
        BOARD,        // level -> counts
        COUNTS,       // {"games", "wins", "losses"}: of a level, or of a board's positions
        FROM,         // board -> counts
        PUZZLE_BOARDS,
        PUZZLE_GRADES,
        PUZZLE_LINE,  // {"solved", "failed"}
        STREAKS,
        STREAK_LINE,  // {"streak", "best"}
        GAMES,
        GAME,
        PUZZLE_RESULTS,
        PUZZLE_RESULT,
        SKIP,  // a value this version keeps whole or passes over
    };
    // One open container. `board` and `level` are handed down from the enclosing keys, so that
    // close() knows where the counts belong: under "20" then "4", the COUNTS frame holds board 20
    // and level 4.
    struct Frame {
        Ctx ctx;
        int board = 0;
        int level = 0;  // the level or the grade
        bool from_position = false;
        int index = 0;  // the next element of an array
        long long got[3] = {0, 0, 0};
        unsigned seen = 0;  // one bit a member of `got`
    };
    struct Scalar {
        enum Kind { OTHER, COUNT, TEXT } kind = OTHER;
        long long n = 0;
        std::string* text = nullptr;
    };

    std::optional<int> small(const Scalar& v) const {
        if (v.kind != Scalar::COUNT || v.n > INT_MAX) return std::nullopt;
        return static_cast<int>(v.n);
    }

    // The slot of member `key_` in a line of three counts named `names`.
    static int slot(const std::string& key, const char* const (&names)[3]) {
        // The tables of two counts are padded to three; the padding is stepped over so that it
        // matches no member.
        for (int i = 0; i < 3; ++i) {
            if (*names[i] != '\0' && key == names[i]) return i;
        }
        return -1;
    }
    static constexpr const char* GAME_COUNTS[3] = {"games", "wins", "losses"};
    static constexpr const char* PUZZLE_COUNTS[3] = {"solved", "failed", ""};
    static constexpr const char* STREAK_COUNTS[3] = {"streak", "best", ""};

    bool line_member(Frame& f, const char* const (&names)[3], const Scalar& v) {
        const int i = slot(key_, names);
        if (i < 0) return true;  // a member of a later version's: passed over
        if (v.kind != Scalar::COUNT) return false;
        // A repeated member overwrites the count and sets the same bit again, so `seen` tells
        // which names came, not how many members.
        f.got[i] = v.n;
        f.seen |= 1u << i;
        return true;
    }

    // Scalars are judged by the innermost open container. Contexts that hold only containers, such
    // as a board's levels or the game list, fall to the default and refuse them.
    bool scalar(const Scalar& v) {
        if (stack_.empty()) return false;  // the text is no object
        Frame& f = stack_.back();
        switch (f.ctx) {
        case ROOT:
            // A known name needs an object or an array, so a plain value under it spoils the
            // record; under an unknown name it only asks for the second parse.
            if (all_digits(key_) || key_ == FROM_POSITION || key_ == PUZZLES ||
                key_ == PUZZLE_STREAKS || key_ == GAME_LIST || key_ == PUZZLE_LIST) {
                return false;
            }
            others = true;
            return true;
        case COUNTS:
            return line_member(f, GAME_COUNTS, v);
        case PUZZLE_LINE:
            return line_member(f, PUZZLE_COUNTS, v);
        case STREAK_LINE:
            return line_member(f, STREAK_COUNTS, v);
        case GAME:
            return game_element(f, v);
        case PUZZLE_RESULT:
            return puzzle_element(f, v);
        case SKIP:
            return true;
        default:
            return false;
        }
    }

    bool game_element(Frame& f, const Scalar& v) {
        // The element's place in the array decides its field. Element 0 also resets `game_`, whose
        // former content close() has moved away.
        const int i = f.index++;
        if (i == 0) {
            if (v.kind != Scalar::TEXT || !is_time_text(*v.text)) return false;
            game_ = FinishedGame{};
            game_.ended = std::move(*v.text);
            return true;
        }
        if (i == 3 || i == 4) {
            if (v.kind != Scalar::TEXT) return false;
            const std::string& s = *v.text;
            if (i == 3) {
                if (s != "human" && s != "computer") return false;
                game_.human_opened = s == "human";
            } else {
                if (s != "win" && s != "loss") return false;
                game_.human_won = s == "win";
            }
            return true;
        }
        // Elements 1, 2 and 5 to 8 are numbers. The range test comes before the table is indexed:
        // a tenth element (i = 9) is refused here, a missing one by close().
        const auto n = small(v);
        if (!n || i > 8) return false;
        int* fields[] = {nullptr, &game_.board, &game_.level, nullptr, nullptr,
                         &game_.moves, &game_.hints, &game_.take_backs, &game_.start_moves};
        *fields[i] = *n;
        return true;
    }

    bool puzzle_element(Frame& f, const Scalar& v) {
        const int i = f.index++;
        if (i == 0) {
            if (v.kind != Scalar::TEXT || !is_time_text(*v.text)) return false;
            puzzle_ = PuzzleResult{};
            puzzle_.ended = std::move(*v.text);
            return true;
        }
        if (i == 3) {
            if (v.kind != Scalar::TEXT || (*v.text != "solved" && *v.text != "failed")) {
                return false;
            }
            puzzle_.solved = *v.text == "solved";
            return true;
        }
        const auto n = small(v);
        if (!n || i > 3) return false;
        (i == 1 ? puzzle_.board : puzzle_.grade) = *n;
        return true;
    }

    // Skipped values push frames as well, so the limit bounds `stack_` whatever an unknown member
    // holds.
    bool push(Frame f) {
        if (stack_.size() >= MAX_JSON_NESTING) return false;
        stack_.push_back(f);
        return true;
    }

    // The new frame is chosen from the parent's context and `key_`. Inside an array `key_` still
    // holds an older name, which is why GAMES and PUZZLE_RESULTS do not look at `number`.
    bool open(bool array) {
        if (stack_.empty()) return !array && push(Frame{ROOT});
        Frame& f = stack_.back();
        const auto number = key_number(key_);
        switch (f.ctx) {
        case ROOT:
            if (number) {
                if (array) return false;
                record.lines.erase(*number);  // a repeated member: the last one holds
                return push(Frame{BOARD, *number});
            }
            if (all_digits(key_)) return false;
            if (key_ == FROM_POSITION || key_ == PUZZLES || key_ == PUZZLE_STREAKS) {
                if (array) return false;
                if (key_ == FROM_POSITION) {
                    record.from_position.clear();
                    return push(Frame{FROM});
                }
                if (key_ == PUZZLES) {
                    record.puzzles.clear();
                    return push(Frame{PUZZLE_BOARDS});
                }
                record.streaks.clear();
                return push(Frame{STREAKS});
            }
            if (key_ == GAME_LIST || key_ == PUZZLE_LIST) {
                if (!array) return false;
                if (key_ == GAME_LIST) {
                    record.games.clear();
                    return push(Frame{GAMES});
                }
                record.puzzle_results.clear();
                return push(Frame{PUZZLE_RESULTS});
            }
            others = true;
            return push(Frame{SKIP});
        case BOARD:
            if (array || !number) return false;
            return push(Frame{COUNTS, f.board, *number});
        case FROM:
            if (array || !number) return false;
            // The flag sends these counts to the board's own line on close; the level stays 0 and
            // is not used.
            return push(Frame{COUNTS, *number, 0, true});
        case PUZZLE_BOARDS:
            if (array || !number) return false;
            // A repeated board starts over, so that grades of the earlier one do not mix with
            // those of the later.
            record.puzzles.erase(*number);
            return push(Frame{PUZZLE_GRADES, *number});
        case PUZZLE_GRADES:
            if (array || !number) return false;
            return push(Frame{PUZZLE_LINE, f.board, *number});
        case STREAKS:
            if (array || !number) return false;
            return push(Frame{STREAK_LINE, *number});
        case GAMES:
            return array && push(Frame{GAME});
        case PUZZLE_RESULTS:
            return array && push(Frame{PUZZLE_RESULT});
        case COUNTS:
        case PUZZLE_LINE:
        case STREAK_LINE: {
            // A known member must be a count; a later version's may be anything.
            const char* const(&names)[3] = f.ctx == COUNTS        ? GAME_COUNTS
                                           : f.ctx == PUZZLE_LINE ? PUZZLE_COUNTS
                                                                  : STREAK_COUNTS;
            return slot(key_, names) < 0 && push(Frame{SKIP});
        }
        // Each nested container gets its own frame, so that close() pops the right one and the
        // known context resumes at the matching end.
        case SKIP:
            return push(Frame{SKIP});
        default:
            return false;
        }
    }

    // Counts enter the record only here, once their container is whole. The popped copy carries
    // the board and level, so the parent's frame is not needed.
    bool close() {
        const Frame f = stack_.back();
        stack_.pop_back();
        switch (f.ctx) {
        case COUNTS:
            // 7 is bits 0, 1 and 2: games, wins and losses must all have come. The lines of two
            // counts below want 3, bits 0 and 1.
            if (f.seen != 7u) return false;
            (f.from_position ? record.from_position[f.board] : record.lines[f.board][f.level]) =
                RecordLine{f.got[0], f.got[1], f.got[2]};
            return true;
        case PUZZLE_LINE:
            if (f.seen != 3u) return false;
            record.puzzles[f.board][f.level] = PuzzleLine{f.got[0], f.got[1]};
            return true;
        case STREAK_LINE:
            if (f.seen != 3u) return false;
            record.streaks[f.board] = PuzzleStreak{f.got[0], f.got[1]};
            return true;
        case GAME:
            if (f.index != 9) return false;
            record.games.push_back(std::move(game_));
            return true;
        case PUZZLE_RESULT:
            if (f.index != 4) return false;
            record.puzzle_results.push_back(std::move(puzzle_));
            return true;
        default:
            return true;
        }
    }

    std::vector<Frame> stack_;
    std::string key_;
    FinishedGame game_;
    PuzzleResult puzzle_;
};

}  // namespace

std::optional<PlayerRecord> parse_record(std::string_view text) {
    Reader reader;
    // The last argument is strict: text after the end of the object also makes it no record.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader,
                                   nlohmann::json::input_format_t::json, true)) {
        return std::nullopt;
    }
    if (reader.others) {
        // Rare: a later version's members, kept whole from a document of the text.
        const auto json = read_ordered_json(text);
        if (!json || !json->is_object()) return std::nullopt;
        for (const auto& [key, value] : json->items()) {
            if (all_digits(key) || key == FROM_POSITION || key == PUZZLES ||
                key == PUZZLE_STREAKS || key == GAME_LIST || key == PUZZLE_LIST) {
                continue;
            }
            reader.record.others[key] = value;
        }
    }
    // A plain return of a local's member would copy it, lists included.
    return std::move(reader.record);
}

}  // namespace tolvane
