#pragma once

// The main window on a fresh interpreter per test. Locale files come from the source tree, the
// knowledge base and analyser of the process live in one temporary directory, and every test
// has a preferences file of its own.


#include <filesystem>
#include <memory>
#include <string>

#include "analyzer.hpp"
#include "game.hpp"
#include "i18n.hpp"
#include "locations.hpp"
#include "main_window.hpp"
#include "preferences.hpp"
#include "test_support.hpp"
#include "ui_fixture.hpp"

namespace tolvane::testing {

namespace fs = std::filesystem;

using test_support::make_temp_dir;
using test_support::read_file;
using test_support::write_file;

// One user-data directory for the whole process: the knowledge base and the analyser are
// created once, by the first controller, and shared by every test.
class ProcessData : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = make_temp_dir("tolvane-ui-data-");
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, dir_);
    }
    void TearDown() override {
        if (TolvaneGame::_analyzer != nullptr) TolvaneGame::_analyzer->stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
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
        i18n().set_language("fr");
    }

    void TearDown() override {
        ui.reset();
        TkTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void start_ui() { ui = std::make_unique<TolvaneUI>(*tk); }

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

    // Puts the controller in a chosen position of a running game.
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

    fs::path dir;
    fs::path prefs_file;
    std::unique_ptr<TolvaneUI> ui;
};

}  // namespace tolvane::testing
