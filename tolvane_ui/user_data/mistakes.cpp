/*
 * Turns a JSON list of board positions into a vector, lets a callback change it, and writes it
 * back whole. Both public writers hand a lambda to update_mistakes, which does the reading,
 * changing, trimming and replacing under the file's lock, then pass its outcome to told for the
 * console line and the bool result. Reading is strict: one bad element makes the whole list
 * unreadable, which load_mistakes shows as an empty set and update_mistakes answers by copying the
 * file aside first. The set's order carries meaning, since trimming and next_mistake both treat
 * the front as the oldest.
 */
#include "mistakes.hpp"

#include <algorithm>
#include <climits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "file_io.hpp"
#include "locations.hpp"
#include "locked_file.hpp"
#include "ordered_json_reader.hpp"
#include "save_report.hpp"

namespace tolvane {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// 500 mistakes of the longest board are some 200 kB.
constexpr std::size_t MAX_MISTAKES_BYTES = 4 << 20;

UserFile& mistakes_file() {
    static UserFile file("tolvane_mistakes.json");
    return file;
}

// Gives a value only for integers from 0 to INT_MAX: 2147483648, -1 and 3.0 each give none.
// Unsigned values are compared in their own type before the narrowing cast.
std::optional<int> small_int(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(INT_MAX)) return std::nullopt;
        return static_cast<int>(u);
    }
    const long long n = value.get<long long>();
    if (n < 0 || n > INT_MAX) return std::nullopt;
    return static_cast<int>(n);
}

// Every member must be present with its expected type, and a single bad move rejects the mistake.
std::optional<Mistake> parse_mistake(const Json& m) {
    if (!m.is_object()) return std::nullopt;
    const auto board = m.find("board");
    const auto moves = m.find("moves");
    const auto date = m.find("date");
    const auto game = m.find("game");
    const auto solved = m.find("solved_in_row");
    if (board == m.end() || moves == m.end() || date == m.end() || game == m.end() ||
        solved == m.end() || !moves->is_array() || !date->is_string() || !game->is_string()) {
        return std::nullopt;
    }
    Mistake out;
    const auto b = small_int(*board);
    const auto s = small_int(*solved);
    if (!b || !s) return std::nullopt;
    out.board = *b;
    out.solved_in_row = *s;
    out.date = date->get<std::string>();
    out.game = game->get<std::string>();
    for (const Json& move : *moves) {
        const auto n = small_int(move);
        // Moves are numbered from 1 up to the board value: with board 20, both 0 and 21 are
        // refused.
        if (!n || *n < 1 || *n > out.board) return std::nullopt;
        out.moves.push_back(*n);
    }
    return out;
}

// The set in `file`; none when the file is there but cannot be read as one.
std::optional<std::vector<Mistake>> read_set(const fs::path& file) {
    std::error_code ec;
    // A missing file is an empty set, not a failure, so the first write needs no copy kept aside.
    // The error_code overload reports trouble without throwing.
    if (fs::status(file, ec).type() == fs::file_type::not_found) return std::vector<Mistake>{};
    file_io::FileText text;
    if (file_io::read_regular_file(file, text, MAX_MISTAKES_BYTES)) return std::nullopt;
    const auto json = read_ordered_json(text.view());
    if (!json || !json->is_object()) return std::nullopt;
    const auto list = json->find("mistakes");
    if (list == json->end() || !list->is_array()) return std::nullopt;
    std::vector<Mistake> set;
    for (const Json& m : *list) {
        auto mistake = parse_mistake(m);
        if (!mistake) return std::nullopt;
        set.push_back(std::move(*mistake));
    }
    return set;
}

// Builds the outer object by hand so that each mistake takes one line, which dump's own
// indentation would not give.
std::string set_json(const std::vector<Mistake>& set) {
    std::string text = "{\n  \"mistakes\": [";
    for (std::size_t i = 0; i < set.size(); ++i) {
        const Mistake& m = set[i];
        const Json one = {{"board", m.board},
                          {"moves", m.moves},
                          {"date", m.date},
                          {"game", m.game},
                          {"solved_in_row", m.solved_in_row}};
        text += i == 0 ? "\n    " : ",\n    ";
        // The replace handler writes U+FFFD for invalid UTF-8 in a string, where the default one
        // would throw and stop the whole set from being saved.
        text += one.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    text += set.empty() ? "]\n}" : "\n  ]\n}";
    return text;
}

bool same_position(const Mistake& a, int board, const std::vector<int>& moves) {
    return a.board == board && a.moves == moves;
}

// The report object is shared by all calls and is handed successes as well as failures.
bool told(const std::optional<std::string>& failure) {
    static SaveReport report("fautes");
    report(failure);
    return !failure;
}

}  // namespace

const fs::path& MISTAKES_FILE() { return mistakes_file().path(); }

void set_mistakes_file_for_testing(const fs::path& path) { mistakes_file().set_for_testing(path); }

// Takes no lock, and hides the difference between an unreadable file and an empty one. Code that
// means to write must go through update_mistakes, which keeps the two apart.
std::vector<Mistake> load_mistakes(const fs::path& file) {
    try {
        if (auto set = read_set(file)) return std::move(*set);
    } catch (...) {
    }
    return {};
}

std::optional<Mistake> next_mistake(const std::vector<Mistake>& set) {
    if (set.empty()) return std::nullopt;
    const auto unsolved = std::find_if(set.begin(), set.end(),
                                       [](const Mistake& m) { return m.solved_in_row == 0; });
    // With counts 1, 0, 0 this gives the second mistake; with 1, 1 it gives the first.
    return unsolved != set.end() ? *unsolved : set.front();
}

// The file is read again inside the lock, so changes written by another copy are kept. `change`
// must not call back here for the same file, as it would wait for the lock its own caller holds.
// If it throws, the replacement is not reached and the text of the exception becomes the failure.
std::optional<std::string> update_mistakes(
    const fs::path& file, const std::function<void(std::vector<Mistake>&)>& change) {
    try {
        return under_file_lock(file, [&]() -> std::optional<std::string> {
            std::optional<std::vector<Mistake>> set = read_set(file);
            if (!set) {
                // Kept aside, and the set starts anew.
                if (auto failure = file_io::keep_copy(file, file_io::unreadable_copy_name(file),
                                                      MAX_MISTAKES_BYTES)) {
                    return "illisible, copie impossible: " + *failure;
                }
                set.emplace();
            }
            change(*set);
            // Drops from the front after the change: 503 mistakes lose their first 3.
            if (set->size() > MAX_MISTAKES) set->erase(set->begin(), set->end() - MAX_MISTAKES);
            return file_io::replace_file(file, set_json(*set), 0666, file_io::TempName::unique);
        });
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("erreur inconnue");
    }
}

bool add_mistakes(const std::vector<Mistake>& found, const fs::path& file) {
    if (found.empty()) return true;
    return told(update_mistakes(file, [&](std::vector<Mistake>& set) {
        for (const Mistake& m : found) {
            // The search runs over the set as it grows, so a position that occurs twice in `found`
            // is added once. A mistake found again keeps its place, and thus its age, in the set.
            const auto same = std::find_if(set.begin(), set.end(), [&](const Mistake& old) {
                return same_position(old, m.board, m.moves);
            });
            if (same != set.end()) {
                same->solved_in_row = 0;
            } else {
                set.push_back(m);
                set.back().solved_in_row = 0;
            }
        }
    }));
}

bool record_mistake_attempt(int board, const std::vector<int>& moves, bool solved,
                            const fs::path& file) {
    return told(update_mistakes(file, [&](std::vector<Mistake>& set) {
        const auto it = std::find_if(set.begin(), set.end(), [&](const Mistake& m) {
            return same_position(m, board, moves);
        });
        // The set stays as it was, but the file is still written.
        if (it == set.end()) return;
        // The count goes 0, 1, 2 and the mistake is erased at 2; a failure in between puts it back
        // to 0.
        it->solved_in_row = solved ? it->solved_in_row + 1 : 0;
        if (it->solved_in_row >= MISTAKE_SOLVED_TO_LEAVE) set.erase(it);
    }));
}

}  // namespace tolvane
