// Costs on the UI thread: a full display refresh on the largest board, and the hand-over of a
// closure from a worker thread to the event loop. Needs a display (run under xvfb-run).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "game.hpp"
#include "i18n.hpp"
#include "locations.hpp"
#include "main_window.hpp"
#include "preferences.hpp"
#include "tk_layer.hpp"

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

// Times three costs on the UI thread, each benchmark with its own TkApp: redrawing a set position
// on board 100 with beginner mode off and on, passing a closure from a worker to the event loop,
// and sending one awkward string through a Tcl call. The redraw first points locations and
// preferences at a temporary directory, once per process, before its UI is built.
fs::path data_dir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvane-bench-ui-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        set_location_bases_for_testing(TOLVANE_BENCH_RESOURCE_BASE, pattern);
        set_prefs_file_for_testing(fs::path(pattern) / "tolvane_preferences.json");
        return fs::path(pattern);
    }();
    return dir;
}

void BM_UpdateDisplayBoard100(benchmark::State& state) {
    data_dir();
    TkApp tk;
    TolvaneUI ui(tk);
    tk.set_var(ui.grid_size_var, "100");
    ui.game->locked()->first_player = Player::IA;  // the human opens
    ui._start_new_game();
    {
        auto f = ui.game->locked();
        f->state = GameState({2, 4, 8, 16, 32, 64}, 100, Player::HUMAN);
    }
    tk.set_var(ui.beginner_mode_var, state.range(0) ? "1" : "0");
    for (auto _ : state) {
        ui._update_display();
        tk.update_idletasks();
    }
}
BENCHMARK(BM_UpdateDisplayBoard100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PostFromWorker(benchmark::State& state) {
    TkApp tk;
    Poster poster = tk.poster();
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        // The thread is joined before any event is processed, so each iteration also pays for
        // starting and ending it. The loop below keeps ran alive until the closure, which refers
        // to it, has run.
        std::thread([&poster, &ran] {
            poster.post([&ran] { ran = true; });
            poster.end_thread();
        }).join();
        while (!ran) tk.do_one_event(false);
    }
}
BENCHMARK(BM_PostFromWorker)->Unit(benchmark::kMicrosecond);

void BM_CallWithWords(benchmark::State& state) {
    TkApp tk;
    tk.call({"ttk::label", ".l"});
    // Spaces, brackets, a dollar sign and an unmatched brace all have a meaning in Tcl scripts;
    // here they travel as one argument.
    const std::string text = "Zoë 🤖 [exec touch x] $env(HOME) {";
    for (auto _ : state) tk.call({".l", "configure", "-text", text});
}
BENCHMARK(BM_CallWithWords)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
