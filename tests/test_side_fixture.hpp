#pragma once

// The main window on a fresh interpreter per test, for the side windows. Locale files come
// from the source tree. The process-wide knowledge base lives in a temporary directory and its
// analyser is stopped at once, so nothing changes the store behind a test's back.


#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "game.hpp"
#include "i18n.hpp"
#include "knowledge_base.hpp"
#include "locations.hpp"
#include "main_window.hpp"
#include "preferences.hpp"
#include "side_windows.hpp"
#include "test_support.hpp"
#include "ui_fixture.hpp"

namespace tolvane::testing {

namespace fs = std::filesystem;

using test_support::make_temp_dir;
using test_support::read_file;
using test_support::write_file;

class SideProcessData : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = make_temp_dir("tolvane-side-data-");
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, dir_);
        i18n();  // the catalogue loads from the source tree
        if (TolvaneGame::_kb == nullptr) {
            TolvaneGame::_kb = new KnowledgeBase(dir_ / "knowledge");
            TolvaneGame::_analyzer = new ContinuousAnalyzer(
                *TolvaneGame::_kb,
                [](int, const std::vector<int>&, double) { return EngineResult{}; });
            TolvaneGame::_analyzer->stop();
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

inline ::testing::Environment* const side_process_data =
    ::testing::AddGlobalTestEnvironment(new SideProcessData);

class SideTest : public TkTest {
protected:
    void SetUp() override {
        TkTest::SetUp();
        dir = make_temp_dir("tolvane-side-test-");
        set_prefs_file_for_testing(dir / "tolvane_preferences.json");
        i18n().set_language("fr");
        ui = std::make_unique<TolvaneUI>(*tk);
    }

    void TearDown() override {
        ui.reset();
        TkTest::TearDown();
        i18n().set_language("fr");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static std::string T(const char* key) { return i18n().get(key); }
    std::string text(const std::string& path) { return cget(path, "-text"); }

    // Puts the controller in a chosen position of a running game and refreshes the display.
    void set_position(std::vector<int> moves, Player first, int grid = 20,
                      double time_budget = 10.0) {
        {
            auto f = ui->game->locked();
            f->grid_size = grid;
            f->time_budget = time_budget;
            f->first_player = first;
            const bool human_next = (moves.size() % 2 == 0) == (first == Player::HUMAN);
            f->state = GameState(std::move(moves), grid, human_next ? Player::HUMAN : Player::IA);
            f->game_in_progress = true;
        }
        ui->_update_display();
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

    fs::path dir;
    std::unique_ptr<TolvaneUI> ui;
};

}  // namespace tolvane::testing
