#pragma once

// A private resource and user-data base for the controller tests, set before the first
// controller creates the process-wide knowledge base, with a small locale file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analyzer.hpp"
#include "game.hpp"
#include "i18n.hpp"
#include "knowledge_base.hpp"
#include "locations.hpp"
#include "test_analyzer_support.hpp"

namespace tolvane::testing_game {

inline const char* const LOCALE_FR = R"({
  "lang.name": "Français",
  "player.default": "Joueur anonyme",
  "game.ai": "🤖 Ordinateur",
  "game.you": "👤 Vous"
})";

class BasesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = new testing_ai::TempDir();
        const std::filesystem::path resources = dir_->path() / "resources";
        std::filesystem::create_directories(resources / "locales");
        std::ofstream(resources / "locales" / "fr.json", std::ios::binary) << LOCALE_FR;
        set_location_bases_for_testing(resources, dir_->path() / "data");
        set_i18n_warning_hook([](const std::string&, const std::string&) {});
    }
    void TearDown() override {
        // The analyser keeps working on the knowledge directory until it is stopped.
        if (TolvaneGame::_analyzer) TolvaneGame::_analyzer->stop();
        delete dir_;
        dir_ = nullptr;
    }
    static std::filesystem::path knowledge_dir() { return dir_->path() / "data" / "knowledge"; }

private:
    static inline testing_ai::TempDir* dir_ = nullptr;
};

// The same, with the process-wide store and an analyser on a scripted engine installed before
// any controller exists; never destroyed, like the ones a controller creates.
class ScriptedAnalyzerEnvironment : public BasesEnvironment {
public:
    explicit ScriptedAnalyzerEnvironment(testing_ai::ScriptedEngine& engine) : engine_(engine) {}
    void SetUp() override {
        BasesEnvironment::SetUp();
        TolvaneGame::_kb = new KnowledgeBase(knowledge_dir());
        TolvaneGame::_analyzer = new ContinuousAnalyzer(*TolvaneGame::_kb, engine_.fn());
    }
    void TearDown() override {
        engine_.release_all();
        BasesEnvironment::TearDown();
    }

private:
    testing_ai::ScriptedEngine& engine_;
};

}  // namespace tolvane::testing_game
