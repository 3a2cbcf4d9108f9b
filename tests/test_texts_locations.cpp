#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "locations.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

class LocationsTest : public ::testing::Test {
protected:
    void TearDown() override { set_location_bases_for_testing({}, {}); }
    TempDir dir_;
};

TEST_F(LocationsTest, UserDataPathCreatesOnlyTheParentDirectory) {
    struct Case {
        const char* relative;
        const char* ensured;      // relative to the base; "" is the base itself
        const char* not_created;  // the last component
    };
    const std::vector<Case> cases = {
        {"knowledge", "", "knowledge"},
        {"tolvane_preferences.json", "", "tolvane_preferences.json"},
        {"knowledge/sequences_20.json", "knowledge", "knowledge/sequences_20.json"},
        {"a/b/c.txt", "a/b", "a/b/c.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        TempDir dir;
        const fs::path base = dir.path() / "data";  // does not exist yet
        set_location_bases_for_testing(dir.path() / "res", base);
        const fs::path result = user_data_path(c.relative);
        EXPECT_EQ(result, base / c.relative);
        EXPECT_TRUE(fs::is_directory(base / c.ensured));
        EXPECT_FALSE(fs::exists(base / c.not_created));
        EXPECT_FALSE(fs::exists(dir.path() / "res"));
        // Repeating the call with everything in place is harmless.
        EXPECT_EQ(user_data_path(c.relative), result);
    }
}

TEST_F(LocationsTest, ResourcePathCreatesNothing) {
    set_location_bases_for_testing(dir_.path() / "res", dir_.path() / "data");
    EXPECT_EQ(resource_path("locales"), dir_.path() / "res" / "locales");
    EXPECT_EQ(resource_path("locales/help_fr.html"), dir_.path() / "res" / "locales/help_fr.html");
    EXPECT_FALSE(fs::exists(dir_.path() / "res"));
}

TEST_F(LocationsTest, DevelopmentRunSharesTheExecutableDirectory) {
    set_location_bases_for_testing({}, {});
    EXPECT_FALSE(is_packaged_run());
    EXPECT_EQ(resource_path("tolvane_preferences.json"),
              user_data_path("tolvane_preferences.json"));
    EXPECT_EQ(resource_path("locales"), executable_dir() / "locales");
}

// Runs a copy of the probe program placed at exe and returns its report, key -> rest of line.
std::map<std::string, std::string> run_probe(const fs::path& exe) {
    fs::create_directories(exe.parent_path());
    fs::copy_file(TOLVANE_LOCATION_PROBE, exe, fs::copy_options::overwrite_existing);
    const std::string command = "'" + exe.string() + "'";
    std::map<std::string, std::string> report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report;
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        report[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return report;
}

TEST_F(LocationsTest, InstalledLayoutSeparatesResourcesFromUserData) {
    const fs::path prefix = dir_.path() / "usr";
    fs::create_directories(prefix / "share" / "tolvane-u" / "locales");
    write_file(prefix / "share" / "tolvane-u" / "locales" / "en.json",
               R"({"lang.name": "English"})");
    auto report = run_probe(prefix / "bin" / "tolvane-u");
    EXPECT_EQ(report["packaged"], "1");
    EXPECT_EQ(report["resources"], (prefix / "share" / "tolvane-u" / "locales").string());
    EXPECT_EQ(report["prefs"], (prefix / "bin" / "tolvane_preferences.json").string());
    EXPECT_EQ(report["knowledge"], (prefix / "bin" / "knowledge").string());
    EXPECT_EQ(report["languages"], "en");
    EXPECT_FALSE(fs::exists(prefix / "bin" / "knowledge"));
}

TEST_F(LocationsTest, BinDirectoryWithoutInstalledResourcesIsADevelopmentRun) {
    struct Case {
        const char* name;
        const char* exe;
        const char* resource_dir;  // created relative to the temporary directory, or null
    };
    const std::vector<Case> cases = {
        {"bin without share", "p/bin/tolvane-u", nullptr},
        {"share without locales", "p/bin/tolvane-u", "p/share/tolvane-u"},
        {"not named bin", "p/games/tolvane-u", "p/share/tolvane-u/locales"},
        {"path with spaces", "my games/tolvane-u", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.resource_dir) fs::create_directories(dir.path() / c.resource_dir);
        const fs::path exe = dir.path() / c.exe;
        auto report = run_probe(exe);
        EXPECT_EQ(report["packaged"], "0");
        EXPECT_EQ(report["resources"], (exe.parent_path() / "locales").string());
        EXPECT_EQ(report["prefs"], (exe.parent_path() / "tolvane_preferences.json").string());
    }
}

TEST_F(LocationsTest, CopyWithItsLocalesRunsSelfContained) {
    const fs::path run = dir_.path() / "copy";
    fs::create_directories(run);
    fs::copy(TOLVANE_LOCALES_BUILD_DIR, run / "locales", fs::copy_options::recursive);
    auto report = run_probe(run / "tolvane-u");
    EXPECT_EQ(report["packaged"], "0");
    EXPECT_EQ(report["resources"], (run / "locales").string());
    std::istringstream codes(report["languages"]);
    std::vector<std::string> langs{std::istream_iterator<std::string>(codes), {}};
    std::sort(langs.begin(), langs.end());
    EXPECT_EQ(langs, (std::vector<std::string>{"de", "en", "es", "fr"}));
}

}  // namespace
}  // namespace tolvane
