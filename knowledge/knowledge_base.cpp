#include "knowledge_base.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <new>
#include <set>
#include <thread>

#include "knowledge_file.hpp"
#include "file_io.hpp"
#include "knowledge_folder.hpp"
#include "rules.hpp"

namespace tolvane {

namespace fs = std::filesystem;
using json::Value;

// ---------------------------------------------------------------------------------------------
// KnowledgeBase

struct KnowledgeBase::Boards {
    std::vector<std::pair<int, kb::Board>> list;
    // Board sizes whose file existed but could not be loaded: it is kept aside before the
    // first save replaces it.
    std::set<int> unreadable;
    // Board sizes whose file could not be read for want of memory or descriptors: it is
    // never written in this run.
    std::set<int> unread;
    // How a board stands against its file; a board missing here has changed.
    enum class Disk { SAME, CHANGED, UNCHECKED };
    std::map<int, Disk> disk;
    // The last failure text of each board whose saves fail, so that it is told once.
    std::map<int, std::string> failing;

    Disk disk_state(int grid_size) const {
        const auto it = disk.find(grid_size);
        return it == disk.end() ? Disk::CHANGED : it->second;
    }

    kb::Board* find(int grid_size) {
        for (auto& [n, b] : list) {
            if (n == grid_size) return &b;
        }
        return nullptr;
    }
    const kb::Board* find(int grid_size) const {
        return const_cast<Boards*>(this)->find(grid_size);
    }
    kb::Board& at(int grid_size) {
        if (kb::Board* b = find(grid_size)) return *b;
        list.emplace_back(grid_size, kb::Board());
        return list.back().second;
    }
};

namespace {

fs::path file_path(const fs::path& dir, int grid_size) {
    return dir / ("sequences_" + std::to_string(grid_size) + ".json");
}

using file_io::FileText;
using file_io::read_regular_file;

// One board read from its file.
struct Loaded {
    // SHORT: the file could not be read for want of memory or descriptors, which says nothing
    // of the file.
    enum Kind { MISSING, FAILED, SHORT, LOADED } kind = MISSING;
    std::string error;
    kb::Board board;
};

Loaded load_board(const fs::path& path, int grid_size, double now) {
    Loaded out;
    std::error_code ec;
    // A dangling link counts as no file, like a missing one.
    if (fs::status(path, ec).type() == fs::file_type::not_found) return out;
    out.kind = Loaded::FAILED;
    try {
        file_io::FileReader file(path);
        if (file.error()) {
            if (file.lacks_resources()) out.kind = Loaded::SHORT;
            out.error = *file.error();
            return out;
        }
        const kb::ParseOutcome parsed = kb::parse_stream(
            [&file](std::string& buf, std::size_t want, bool& eof) {
                return file.read_more(buf, want, eof);
            },
            file.size(), now, out.board, kb::PARSE_WINDOW, grid_size);
        if (parsed.error) {
            if (parsed.out_of_memory) out.kind = Loaded::SHORT;
            out.error = *parsed.error;
            out.board.clear();
            return out;
        }
    } catch (const std::bad_alloc&) {
        out.board.clear();
        out.kind = Loaded::SHORT;
        out.error = "mémoire insuffisante";
        return out;
    } catch (const std::exception& e) {
        out.error = e.what();
        out.board.clear();
        return out;
    }
    out.kind = Loaded::LOADED;
    return out;
}

// Whether `path` holds exactly the text that the board would be saved as.
bool file_matches(const kb::Board& board, int grid_size, const fs::path& path) {
    file_io::FileReader file(path);
    if (file.error()) return false;
    std::string disk;
    bool eof = false;
    std::string text;
    const bool same = kb::write_file(board, grid_size, text, [&](std::string& chunk) {
        disk.clear();
        while (!eof && disk.size() < chunk.size()) {
            if (file.read_more(disk, chunk.size() - disk.size(), eof)) return false;
        }
        const bool equal = disk == chunk;
        chunk.clear();
        return equal;
    });
    if (!same) return false;
    disk.clear();
    return !file.read_more(disk, 1, eof) && eof && disk.empty();
}

// Digits only, fitting an int.
std::optional<int> read_move(std::string_view s) {
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return n;
}

// The moves of a key written the way `position_key` writes it, absent for anything else.
std::optional<std::vector<int>> key_moves(std::string_view key) {
    std::vector<int> moves;
    if (key.empty()) return moves;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dash = key.find('-', start);
        const std::string_view part = key.substr(
            start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        const auto m = read_move(part);
        if (!m || (part.size() > 1 && part[0] == '0')) return std::nullopt;
        moves.push_back(*m);
        if (dash == std::string_view::npos) return moves;
        start = dash + 1;
    }
}

void print_line(const std::string& line) { std::cout << line << std::endl; }

constexpr std::size_t BOARD_COUNT = std::size(BOARD_SIZES);

// Every board's file, read side by side; where no thread can be had, in turn.
std::array<Loaded, BOARD_COUNT> load_boards(const fs::path& dir) {
    std::array<Loaded, BOARD_COUNT> loaded;
    const double now = kb::now_seconds();
    std::vector<std::thread> readers;
    readers.reserve(BOARD_COUNT);
    for (std::size_t i = 0; i < BOARD_COUNT; ++i) {
        const fs::path path = file_path(dir, BOARD_SIZES[i]);
        try {
            readers.emplace_back(
                [&loaded, i, path, now] { loaded[i] = load_board(path, BOARD_SIZES[i], now); });
        } catch (const std::system_error&) {
            loaded[i] = load_board(path, BOARD_SIZES[i], now);
        }
    }
    for (std::thread& t : readers) t.join();
    return loaded;
}

void tell_load_failure(int grid_size, const Loaded& l) {
    if (l.kind == Loaded::FAILED) {
        print_line("⚠️  Erreur chargement grille " + std::to_string(grid_size) + ": " + l.error);
    }
    if (l.kind == Loaded::SHORT) {
        print_line("⚠️  Erreur chargement grille " + std::to_string(grid_size) + ": " + l.error +
                   " ; le fichier n'est pas en cause et ne sera pas réécrit pendant cette "
                   "partie");
    }
}

// What a copy that held the folder wrote, with this store's entries put over it where they
// are newer or the file lacks them: neither side's learning is lost.
void merge_into(kb::Board& disk, const kb::Board& mine) {
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const std::string_view key = mine.key(i);
        if (const auto at = disk.find(key)) {
            const auto ours = mine.entry(i).timestamp();
            const auto theirs = disk.entry(*at).timestamp();
            if (!ours || (theirs && *theirs >= *ours)) continue;
        }
        disk.put_value(key, mine.to_value(i));
    }
}

}  // namespace

KnowledgeBase::KnowledgeBase(std::filesystem::path dir, Loading loading)
    : knowledge_dir(std::move(dir)), sequences(std::make_unique<Boards>()) {
    for (int n : BOARD_SIZES) sequences->at(n);
    // Without the directory the store works in memory; saves report their failure.
    file_io::make_directories(knowledge_dir);
    if (loading == Loading::IN_BACKGROUND) {
        try {
            // Detached: the store's destructor waits for loaded(), the thread's last touch of it.
            std::thread([this] {
                try {
                    load();
                } catch (const std::exception&) {
                    // Out of memory, say: the boards not read stay out of the saves (load).
                }
                loaded();
            }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: read them now.
        }
    }
    load();
    loaded();
}

KnowledgeBase::~KnowledgeBase() {
    wait_loaded();
    if (_folder_lock >= 0) ::close(_folder_lock);
}

void KnowledgeBase::loaded() {
    // Notified under the lock: once it is released, the loader never touches the store again.
    std::lock_guard lock(load_mutex_);
    loaded_ = true;
    load_done_.notify_all();
}

void KnowledgeBase::wait_loaded() const {
    if (loaded_.load(std::memory_order_acquire)) return;
    std::unique_lock lock(load_mutex_);
    load_done_.wait(lock, [this] { return loaded_.load(); });
}

bool KnowledgeBase::claim_folder() {
    std::lock_guard lock(_lock);
    _claims_folder = true;
    if (_read_only) return false;
    if (_folder_lock >= 0 && kb::still_holds(knowledge_dir, _folder_lock)) return true;
    return claim_locked();
}

bool KnowledgeBase::take_folder_locked() {
    if (_folder_lock >= 0) ::close(_folder_lock);
    _folder_lock = -1;
    int fd = -1;
    // Where no lock file can be made, saving goes on as before and reports its own failures.
    if (kb::claim_folder(knowledge_dir, fd) == kb::FolderClaim::TAKEN) return false;
    _folder_lock = fd;
    return true;
}

bool KnowledgeBase::claim_locked() {
    if (take_folder_locked()) return true;
    _read_only = true;
    print_line("🔒 Dossier " + knowledge_dir.string() +
               " déjà utilisé par une autre copie du jeu : les connaissances de cette partie ne "
               "seront pas enregistrées");
    return false;
}

bool KnowledgeBase::writes_files() const {
    std::lock_guard lock(_lock);
    return !_read_only;
}

void KnowledgeBase::load() {
    {
        // Until its file is read, a board is never written: a load cut short (out of memory)
        // must not lead a save to replace files it did not read.
        std::lock_guard lock(_lock);
        for (int n : BOARD_SIZES) sequences->unread.insert(n);
    }
    std::array<Loaded, BOARD_COUNT> loaded = load_boards(knowledge_dir);
    for (std::size_t i = 0; i < BOARD_COUNT; ++i) {
        const int n = BOARD_SIZES[i];
        Loaded& l = loaded[i];
        tell_load_failure(n, l);
        const std::size_t count = l.board.size();
        {
            std::lock_guard lock(_lock);
            sequences->at(n) = std::move(l.board);
            if (l.kind == Loaded::SHORT) {
                // What this run learns on the board stays in memory: a save would replace
                // the whole file with the little learnt.
                sequences->unreadable.erase(n);
            } else if (l.kind == Loaded::FAILED) {
                sequences->unread.erase(n);
                sequences->unreadable.insert(n);
                sequences->disk[n] = Boards::Disk::CHANGED;
            } else {
                sequences->unread.erase(n);
                sequences->unreadable.erase(n);
                // A file is trusted to hold the board only once it is found to read back as
                // the store would write it (an upgraded entry or another layout would not).
                sequences->disk[n] =
                    l.kind == Loaded::LOADED ? Boards::Disk::UNCHECKED : Boards::Disk::SAME;
            }
        }
        changes_.fetch_add(1, std::memory_order_release);
        if (l.kind == Loaded::LOADED) {
            print_line("📚 Grille " + std::to_string(n) + ": " + std::to_string(count) +
                       " séquences");
        }
    }
}

std::string KnowledgeBase::position_key(const std::vector<int>& moves) {
    std::string key;
    char buf[16];
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i) key.push_back('-');
        const auto r = std::to_chars(buf, buf + sizeof buf, moves[i]);
        key.append(buf, static_cast<std::size_t>(r.ptr - buf));
    }
    return key;
}

std::optional<Entry> KnowledgeBase::get(int grid_size, const std::vector<int>& moves) const {
    wait_loaded();
    const std::string key = position_key(moves);
    std::lock_guard lock(_lock);
    const kb::Board* board = sequences->find(grid_size);
    if (!board) return std::nullopt;
    const auto i = board->find(key);
    if (!i) return std::nullopt;
    return board->entry(*i);
}

void KnowledgeBase::update(int grid_size, const std::vector<int>& moves, const std::string& outcome,
                           double confidence, long long depth_analyzed,
                           const std::vector<int>& best_moves) {
    wait_loaded();
    const std::string key = position_key(moves);
    Value v = kb::make_value(outcome, confidence, depth_analyzed, kb::now_seconds(), best_moves);
    const auto compact = kb::compact_form(v);
    std::lock_guard lock(_lock);
    kb::Board& board = sequences->at(grid_size);
    sequences->disk[grid_size] = Boards::Disk::CHANGED;
    changes_.fetch_add(1, std::memory_order_release);
    if (compact) {
        board.put(key, *compact);
    } else {
        board.put(key, std::move(v));
    }
}

void KnowledgeBase::save() {
    wait_loaded();
    std::lock_guard lock(_lock);
    save_boards(false);
}

bool KnowledgeBase::save_all() {
    wait_loaded();
    std::lock_guard lock(_lock);
    return save_boards(true);
}

bool KnowledgeBase::reclaim_locked() {
    if (!take_folder_locked()) return false;
    _read_only = false;
    print_line("🔓 Dossier " + knowledge_dir.string() +
               " de nouveau libre : les connaissances de cette partie y sont enregistrées");
    // The holder may have written since this store read the files: what is there now is
    // read again, and what this run learned goes over it.
    std::array<Loaded, BOARD_COUNT> loaded = load_boards(knowledge_dir);
    for (std::size_t i = 0; i < BOARD_COUNT; ++i) {
        const int n = BOARD_SIZES[i];
        Loaded& l = loaded[i];
        tell_load_failure(n, l);
        sequences->disk[n] = Boards::Disk::CHANGED;
        switch (l.kind) {
            case Loaded::LOADED:
                merge_into(l.board, sequences->at(n));
                sequences->at(n) = std::move(l.board);
                sequences->unread.erase(n);
                sequences->unreadable.erase(n);
                // Unchanged by the merge, the file is left as it is.
                sequences->disk[n] = Boards::Disk::UNCHECKED;
                break;
            case Loaded::MISSING:
                sequences->unread.erase(n);
                sequences->unreadable.erase(n);
                break;
            case Loaded::FAILED:
                // Kept aside before this store's entries replace it.
                sequences->unread.erase(n);
                sequences->unreadable.insert(n);
                break;
            case Loaded::SHORT:
                // As at the start: not written in this run.
                sequences->unread.insert(n);
                break;
        }
    }
    changes_.fetch_add(1, std::memory_order_release);
    return true;
}

bool KnowledgeBase::save_boards(bool every_board) {
    // A folder held by another copy at the start, or since, is claimed again as soon as the
    // holder lets go.
    if (_read_only && !reclaim_locked()) return false;
    // A folder that could not be made at the start, or was removed since, is made again; when
    // that fails, its cause is what every board's failure line gives.
    const std::optional<std::string> no_folder = file_io::make_directories(knowledge_dir);
    // A folder made again, or a lock file removed or replaced, is claimed again before
    // anything is written: another copy may have claimed it meanwhile.
    if (_claims_folder && !kb::still_holds(knowledge_dir, _folder_lock) && !claim_locked()) {
        return false;
    }
    // No board left unread whose file would then be missing from what was written.
    bool complete = sequences->unread.empty();
    std::string text;
    bool wrote = false;
    for (const auto& item : sequences->list) {
        const int n = item.first;
        const kb::Board& board = item.second;
        if (board.empty() || sequences->unread.count(n)) continue;
        const fs::path path = file_path(knowledge_dir, n);
        // Boards that did not change since their file was written are left as they are: the
        // files show one state of memory all the same.
        if (!every_board) {
            const Boards::Disk state = sequences->disk_state(n);
            if (state == Boards::Disk::SAME) continue;
            if (state == Boards::Disk::UNCHECKED) {
                if (file_matches(board, n, path)) {
                    sequences->disk[n] = Boards::Disk::SAME;
                    continue;
                }
                sequences->disk[n] = Boards::Disk::CHANGED;
            }
        }
        const auto fail = [&](const std::string& why) {
            complete = false;
            // A board that keeps failing is told about once, and again when the cause changes.
            auto [it, first] = sequences->failing.try_emplace(n, why);
            if (first || it->second != why) {
                print_line("❌ Erreur sauvegarde grille " + std::to_string(n) + ": " + why);
                it->second = why;
            }
        };
        if (no_folder) {
            fail(*no_folder);
            continue;
        }
        text.clear();
        // Unless committed, the temporary goes when `out` does.
        file_io::Replacement out(path);
        kb::write_file(board, n, text, [&out](std::string& chunk) {
            const bool ok = out.write(chunk);
            chunk.clear();
            return ok;
        });
        if (auto err = out.finish()) {
            fail(*err);
            continue;
        }
        std::error_code ec;
        // Only a file can be lost by the rename; a directory in the way makes it fail.
        if (sequences->unreadable.count(n) && !fs::is_directory(path, ec) &&
            fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
            const fs::path aside = file_io::unreadable_copy_name(path);
            if (auto err = file_io::keep_copy(path, aside)) {
                fail("le fichier illisible n'a pas pu être mis de côté : " + *err);
                continue;
            }
            print_line("🗃️  Grille " + std::to_string(n) +
                       ": fichier illisible conservé sous " + aside.filename().string());
        }
        sequences->unreadable.erase(n);
        if (auto err = out.commit()) {
            fail(*err);
            continue;
        }
        sequences->disk[n] = Boards::Disk::SAME;
        if (sequences->failing.erase(n) != 0) {
            print_line("✅ Sauvegarde grille " + std::to_string(n) + " rétablie");
        }
        wrote = true;
    }
    if (wrote) file_io::sync_directory(knowledge_dir);
    return complete;
}

std::vector<KeyedEntry> KnowledgeBase::grid_snapshot(int grid_size) const {
    wait_loaded();
    kb::Board copy;
    {
        std::lock_guard lock(_lock);
        const kb::Board* board = sequences->find(grid_size);
        if (!board) return {};
        copy = *board;
    }
    std::vector<KeyedEntry> out;
    out.reserve(copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        out.emplace_back(std::string(copy.key(i)), copy.entry(i));
    }
    return out;
}

// A child whose move the position does not allow (a hand-edited or mis-copied file) is no
// child: it would be answered with a move that cannot be played.
std::vector<KnowledgeBase::Child> KnowledgeBase::stored_children(int grid_size,
                                                                 const std::vector<int>& moves,
                                                                 Outcome wanted) const {
    wait_loaded();
    std::lock_guard lock(_lock);
    const kb::Board* found = sequences->find(grid_size);
    if (!found) return {};
    const kb::Board& board = *found;
    std::string prefix = position_key(moves);
    if (!moves.empty()) prefix.push_back('-');
    std::vector<Child> out;
    std::optional<std::vector<int>> legal;
    const std::string_view wanted_text = outcome_name(wanted);
    for (std::size_t i = 0; i < board.size(); ++i) {
        const std::string_view key = board.key(i);
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = key.substr(prefix.size());
        if (rest.find('-') != std::string_view::npos) continue;
        const auto m = read_move(rest);
        if (!m || std::find(moves.begin(), moves.end(), *m) != moves.end()) continue;
        if (!legal) legal = GameState(moves, grid_size).get_all_legal_moves();
        if (!std::binary_search(legal->begin(), legal->end(), *m)) continue;
        const kb::Slot& s = board.slot(i);
        if (!s.general()) {
            if (kb::outcome_of(s) == wanted_text) out.push_back({*m, kb::confidence_of(s)});
            continue;
        }
        const Value& v = board.general(i);
        if (!v.is_object()) continue;
        if (kb::outcome_of(v) == wanted_text) out.push_back({*m, kb::confidence_of(v)});
    }
    return out;
}

std::vector<int> KnowledgeBase::find_winning_children(int grid_size,
                                                      const std::vector<int>& moves) const {
    std::vector<int> out;
    for (const Child& c : stored_children(grid_size, moves, Outcome::lose)) {
        if (c.confidence >= CERTAIN_CONFIDENCE) out.push_back(c.move);
    }
    return out;
}

std::vector<int> KnowledgeBase::find_losing_children(int grid_size,
                                                     const std::vector<int>& moves) const {
    std::vector<Child> kids = stored_children(grid_size, moves, Outcome::win);
    std::stable_sort(kids.begin(), kids.end(),
                     [](const Child& a, const Child& b) { return a.confidence < b.confidence; });
    std::vector<int> out;
    out.reserve(kids.size());
    for (const Child& c : kids) out.push_back(c.move);
    return out;
}

std::optional<std::vector<int>> KnowledgeBase::find_unanalyzed_position(int grid_size,
                                                                        int max_depth) {
    wait_loaded();
    kb::KeySet known;
    int start = 0;
    {
        std::lock_guard lock(_lock);
        const kb::Board* board = sequences->find(grid_size);
        if (board) known = board->key_set();
        const auto it = _min_depth.find(grid_size);
        if (it != _min_depth.end()) start = it->second;
    }
    std::string child;
    char buf[16];
    for (int d = start; d < max_depth; ++d) {
        bool any = false;
        // Newest first: the positions stored last are the likeliest to lack children.
        for (std::size_t i = known.size(); i-- > 0;) {
            const std::string_view key = known.key(i);
            const int depth =
                key.empty() ? 0 : 1 + static_cast<int>(std::count(key.begin(), key.end(), '-'));
            if (depth != d) continue;
            // Keys not written as moves joined by "-" are no position: the scan passes them by.
            auto moves = key_moves(key);
            if (!moves) continue;
            any = true;
            const GameState state(*moves, grid_size);
            for (int m : state.available_moves()) {
                child.assign(key);
                if (!key.empty()) child.push_back('-');
                const auto r = std::to_chars(buf, buf + sizeof buf, m);
                child.append(buf, static_cast<std::size_t>(r.ptr - buf));
                if (!known.contains(child)) {
                    moves->push_back(m);
                    return moves;
                }
            }
        }
        if (!any) return std::nullopt;
        std::lock_guard lock(_lock);
        int& memo = _min_depth[grid_size];
        memo = std::max(memo, d + 1);
    }
    return std::nullopt;
}

int KnowledgeBase::min_depth(int grid_size) const {
    wait_loaded();
    std::lock_guard lock(_lock);
    const auto it = _min_depth.find(grid_size);
    return it == _min_depth.end() ? 0 : it->second;
}

std::vector<int> KnowledgeBase::grid_sizes() const {
    wait_loaded();
    std::lock_guard lock(_lock);
    std::vector<int> out;
    for (const auto& [n, b] : sequences->list) out.push_back(n);
    return out;
}

std::size_t KnowledgeBase::count(int grid_size) const {
    wait_loaded();
    std::lock_guard lock(_lock);
    const kb::Board* board = sequences->find(grid_size);
    return board ? board->size() : 0;
}

}  // namespace tolvane
