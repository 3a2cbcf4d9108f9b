#pragma once

// Public interface of the knowledge base. Private members and extra public helpers may be
// added; the declarations below are relied upon by the analyser, the controller, the
// statistics window and the tools. Its loader threads and locks: docs/threads.md.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry.hpp"

namespace tolvane {

// From this confidence on, a stored result counts as proven.
inline constexpr double CERTAIN_CONFIDENCE = 0.99;

class KnowledgeBase {
public:
    // NOW reads the files before the constructor returns. IN_BACKGROUND returns at once and
    // reads them on a thread of its own: every operation on the entries waits until they are
    // in (the game shows its window meanwhile).
    enum class Loading { NOW, IN_BACKGROUND };
    explicit KnowledgeBase(std::filesystem::path knowledge_dir = "knowledge",
                           Loading loading = Loading::NOW);
    KnowledgeBase(const KnowledgeBase&) = delete;
    KnowledgeBase& operator=(const KnowledgeBase&) = delete;
    ~KnowledgeBase();

    const std::filesystem::path knowledge_dir;

    void load();
    std::optional<Entry> get(int grid_size, const std::vector<int>& moves) const;
    void update(int grid_size, const std::vector<int>& moves, const std::string& outcome,
                double confidence, long long depth_analyzed,
                const std::vector<int>& best_moves = {});
    void update(int grid_size, const std::vector<int>& moves, Outcome outcome, double confidence,
                long long depth_analyzed, const std::vector<int>& best_moves = {}) {
        update(grid_size, moves, std::string(outcome_name(outcome)), confidence, depth_analyzed,
               best_moves);
    }
    // Writes the boards that changed since their file was last written.
    void save();
    // Claims the knowledge folder for this process's saves, so that a second copy of the
    // program on the same folder does not replace the files the first one writes: an
    // advisory lock on a file in the folder, released when the store or the process ends.
    // When another process holds it (or anything but a lockable regular file has the lock
    // file's name), this store keeps what it learns in memory only: `save` writes nothing,
    // and one console line says so. False in that case. Once claimed, the folder is claimed
    // again before a save when its lock file is no longer the one held (the folder removed
    // and made again, say). A store kept from writing tries again at each save: once the
    // holder has let go, it claims the folder, reads the files again with its own newer
    // entries put over them, says so in one console line, and saves.
    bool claim_folder();
    bool writes_files() const;
    // Writes every board that has entries, changed or not. False when a board could not be
    // written, or was left out (its file not read, or the folder held by another copy).
    bool save_all();
    std::vector<KeyedEntry> grid_snapshot(int grid_size) const;
    static std::string position_key(const std::vector<int>& moves);

    std::vector<int> find_winning_children(int grid_size, const std::vector<int>& moves) const;
    std::vector<int> find_losing_children(int grid_size, const std::vector<int>& moves) const;
    std::optional<std::vector<int>> find_unanalyzed_position(int grid_size, int max_depth = 6);
    // The depth memo of a board size, 0 when it has none.
    int min_depth(int grid_size) const;

    // Board sizes in the board map's order, and the entry count of one of them.
    std::vector<int> grid_sizes() const;
    std::size_t count(int grid_size) const;
    // Goes up with every update and load: a reader that saw the same count saw the same store.
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }
    // Returns once the files are read (at once for a store read NOW). Takes no lock but the
    // loading wait's own.
    void wait_loaded() const;

private:
    bool save_boards(bool every_board);  // with _lock held; as save_all
    void loaded();
    // The stored children of `moves` with outcome `wanted`, in the board's order, once the
    // files are read; takes _lock. What both child queries start from.
    struct Child {
        int move;
        double confidence;
    };
    std::vector<Child> stored_children(int grid_size, const std::vector<int>& moves,
                                       Outcome wanted) const;

    struct Boards;
    mutable std::mutex _lock;
    std::unique_ptr<Boards> sequences;  // guarded by _lock
    std::map<int, int> _min_depth;      // guarded by _lock
    bool claim_locked();                // with _lock held: false, told once, when taken
    bool take_folder_locked();          // with _lock held: the lock file, silently
    bool reclaim_locked();              // with _lock held: the folder again, once let go
    bool _read_only = false;            // guarded by _lock
    bool _claims_folder = false;        // guarded by _lock: claim_folder was called
    int _folder_lock = -1;              // guarded by _lock: the held lock file
    std::atomic<std::uint64_t> changes_{0};
    // Set once the files are read; its own lock, never held with _lock.
    std::atomic<bool> loaded_{false};
    mutable std::mutex load_mutex_;
    mutable std::condition_variable load_done_;
};

}  // namespace tolvane
