#pragma once

// The main window on a fresh interpreter per test. Locale files come from the source tree, the
// knowledge base and analyser of the process live in one temporary directory, and every test
// has a preferences file of its own.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "build_paths.hpp"
#include "game.hpp"
#include "mistakes.hpp"
#include "i18n.hpp"
#include "knowledge_base.hpp"
#include "locations.hpp"
#include "main_window.hpp"
#include "player_record.hpp"
#include "preferences.hpp"
#include "side_windows.hpp"
#include "test_support.hpp"
#include "ui_fixture.hpp"

extern "C" char** environ;

namespace tolvane::testing {

namespace fs = std::filesystem;

using test_support::make_temp_dir;
using test_support::read_file;
using test_support::write_file;

// One user-data directory for the whole process: the knowledge base and the analyser are
// created once, by the first controller (or by quiet_store()), and shared by every test.
class ProcessData : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = make_temp_dir("tolvane-ui-data-");
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, dir_);
        // A first start follows the desktop's language: the tests start in French whatever
        // the language of the machine they run on.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    }
    void TearDown() override {
        if (TolvaneGame::_analyzer != nullptr) TolvaneGame::_analyzer->stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Creates the process's store with its analyser stopped at once, so that nothing changes the
    // store behind a test's back; no-op once a controller made the real one.
    static void quiet_store() {
        if (TolvaneGame::_kb != nullptr) return;
        TolvaneGame::_kb = new KnowledgeBase(user_data_path("knowledge"));
        TolvaneGame::_analyzer = new ContinuousAnalyzer(
            *TolvaneGame::_kb, [](int, const std::vector<int>&, double) { return EngineResult{}; });
        TolvaneGame::_analyzer->stop();
    }

private:
    fs::path dir_;
};

inline ::testing::Environment* const process_data =
    ::testing::AddGlobalTestEnvironment(new ProcessData);

class WindowTest : public TkTest {
protected:
    void SetUp() override {
        TkTest::SetUp();
        dir = make_temp_dir("tolvane-ui-test-");
        prefs_file = dir / "tolvane_preferences.json";
        set_prefs_file_for_testing(prefs_file);
        record_file = dir / "tolvane_record.json";
        set_record_file_for_testing(record_file);
        set_mistakes_file_for_testing(dir / "tolvane_mistakes.json");
        i18n().set_language("fr");
    }

    void TearDown() override {
        ui.reset();
        TkTest::TearDown();
        i18n().set_language("fr");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void start_ui() { ui = std::make_unique<TolvaneUI>(*tk, wrap_turn_drivers); }
    fs::path record_file;

    // A new run of the program: a new interpreter and window on the same preferences file.
    void restart() {
        ui.reset();
        TkTest::TearDown();
        dialogs.clear();
        TkTest::SetUp();
        start_ui();
    }

    static std::string T(const char* key) { return i18n().get(key); }
    std::string text(const std::string& path) { return cget(path, "-text"); }
    std::string var(const std::string& name) { return tk->get_var(name); }
    GameFields fields() { return ui->game->snapshot(); }

    // Puts the controller in a chosen position of a running game, `to_move` to play.
    void set_position(std::vector<int> moves, Player first, Player to_move, int grid = 20) {
        {
            auto f = ui->game->locked();
            f->grid_size = grid;
            f->first_player = first;
            f->state = GameState(std::move(moves), grid, to_move);
            f->game_in_progress = true;
        }
        ui->_update_display();
    }

    // The same, with the side to move following from who opened, and the thinking time.
    void set_position(std::vector<int> moves, Player first, int grid = 20,
                      double time_budget = 10.0) {
        const bool human_next = (moves.size() % 2 == 0) == (first == Player::HUMAN);
        ui->game->locked()->time_budget = time_budget;
        set_position(std::move(moves), first, human_next ? Player::HUMAN : Player::IA, grid);
    }

    // Starts a game through the new-game button with the human to move first.
    void start_human_game() {
        ui->game->locked()->first_player = Player::IA;  // new_game flips it
        tk->call({ui->new_game_button, "invoke"});
    }

    std::string language_name(const std::string& code) {
        for (const auto& [c, name] : i18n().get_available_languages()) {
            if (c == code) return name;
        }
        return std::string();
    }

    void choose(const std::string& combo, const std::string& var_name, const std::string& value) {
        tk->set_var(var_name, value);
        tk->call({"event", "generate", combo, "<<ComboboxSelected>>"});
    }

    // Top-level windows whose path starts with `prefix` (".history", ".export", ".stats").
    std::vector<std::string> toplevels(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& child : tk->call_list({"winfo", "children", "."})) {
            if (child.rfind(prefix, 0) == 0 && tk->call({"winfo", "class", child}) == "Toplevel")
                found.push_back(child);
        }
        return found;
    }

    // The newest of those: the side windows number their paths ".export1", ".export2", ...
    std::string newest_toplevel(const std::string& prefix) {
        std::string newest;
        long newest_serial = -1;
        for (const std::string& w : toplevels(prefix)) {
            const long serial = std::strtol(w.c_str() + prefix.size(), nullptr, 10);
            if (serial > newest_serial) {
                newest_serial = serial;
                newest = w;
            }
        }
        return newest;
    }

    // Runs a program found on PATH while the window keeps handling its events; false when it
    // cannot be started, fails, or has not ended within `timeout_ms`.
    bool run_program(std::vector<std::string> words, int timeout_ms = 20000) {
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        int status = 0;
        return pump_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms) &&
               WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Given to the window made by start_ui().
    std::function<void(TurnDrivers&)> wrap_turn_drivers;
    fs::path dir;
    fs::path prefs_file;
    std::unique_ptr<TolvaneUI> ui;
};

// The side windows on a window made for each test, over the quiet store.
class SideTest : public WindowTest {
protected:
    static void SetUpTestSuite() { ProcessData::quiet_store(); }
    void SetUp() override {
        WindowTest::SetUp();
        start_ui();
    }
};

}  // namespace tolvane::testing
