/*
 * Checks where the program finds its resources and keeps its user data. Some tests call the path
 * functions in this process, after replacing the process-wide bases or with the environment values
 * handed over as arguments. The others copy a probe program into a made-up directory tree, start
 * it through a shell with a chosen environment and compare the report it prints, because the
 * layout is judged from where the running executable lies. What appears on disk is checked too,
 * since creating directories is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.hpp"
#include "locations.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// The bases outlive a test, so TearDown puts back the empty pair, which stands for a development
// run. Otherwise the next test in the process would start with paths into a deleted directory.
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
    // Only the parent of the requested path may appear. For a/b/c.txt the call has to make data,
    // data/a and data/a/b but not c.txt; for a bare name such as knowledge the parent is the base
    // itself.
    const std::vector<Case> cases = {
        {"knowledge", "", "knowledge"},
        {"tolvane_preferences.json", "", "tolvane_preferences.json"},
        {"knowledge/sequences_20.json", "knowledge", "knowledge/sequences_20.json"},
        {"a/b/c.txt", "a/b", "a/b/c.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // A directory of its own for each case: the third one creates data/knowledge, which the
        // first expects to be absent.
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
    // Neither folder is created here, so the lookups must answer without requiring the target to
    // exist.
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

TEST(PerUserDataBase, FollowsTheXdgDataHomeThenTheHomeDirectory) {
    struct Case {
        const char* name;
        const char* xdg_data_home;
        const char* home;
        const char* account_home;
        const char* expected;
    };
    // A candidate that is null, empty or relative hands over to the next. In the row "home
    // relative", ann is skipped, the account's /home/acct is taken and .local/share/tolvane-u is
    // added, while a usable data home gets just tolvane-u. With nothing left, the path starts at
    // the root directory.
    const std::vector<Case> cases = {
        {"data home set", "/x/data", "/home/ann", "/home/acct", "/x/data/tolvane-u"},
        {"data home with a final slash", "/x/data/", "/home/ann", nullptr, "/x/data/tolvane-u"},
        {"data home unset", nullptr, "/home/ann", "/home/acct",
         "/home/ann/.local/share/tolvane-u"},
        {"data home empty", "", "/home/ann", nullptr, "/home/ann/.local/share/tolvane-u"},
        {"data home relative", "data", "/home/ann", nullptr, "/home/ann/.local/share/tolvane-u"},
        {"home unset", nullptr, nullptr, "/home/acct", "/home/acct/.local/share/tolvane-u"},
        {"home relative", nullptr, "ann", "/home/acct", "/home/acct/.local/share/tolvane-u"},
        {"no home at all", nullptr, "", "", "/.local/share/tolvane-u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(per_user_data_base(c.xdg_data_home, c.home, c.account_home).lexically_normal(),
                  fs::path(c.expected));
    }
}

// Runs a copy of the probe program placed at exe, with the given environment settings
// ("NAME=value" sets, "-NAME" unsets), and returns its report, key -> rest of line.
std::map<std::string, std::string> run_probe(const fs::path& exe,
                                             const std::vector<std::string>& env = {}) {
    fs::create_directories(exe.parent_path());
    // The installed-layout test has already put a copy here, which a plain copy_file would refuse
    // to replace.
    fs::copy_file(TOLVANE_LOCATION_PROBE, exe, fs::copy_options::overwrite_existing);
    // env takes its unsettings before the settings.
    std::string command = "env";
    for (const std::string& setting : env) {
        if (setting[0] == '-') command += " -u " + setting.substr(1);
    }
    for (const std::string& setting : env) {
        // The quotes keep a path with spaces in one piece, as in my games/tolvane-u. In return, no
        // value and no path may contain a single quote.
        if (setting[0] != '-') command += " '" + setting + "'";
    }
    command += " '" + exe.string() + "'";
    std::map<std::string, std::string> report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report;
    // fgets hands over at most 511 characters at a time, so a longer line arrives in pieces;
    // joining everything before splitting keeps it whole.
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        // A line "languages de en" gives the key languages and the value "de en". Without a space,
        // substr(0, npos) takes the whole line as the key and the value is empty.
        report[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return report;
}

// Every path under root, for checking that a run left it as it was.
std::vector<std::string> tree_of(const fs::path& root) {
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        paths.push_back(fs::relative(e.path(), root).string());
    }
    // Directory iteration has no fixed order, so two lists of the same tree compare equal only
    // once sorted. They hold names, not contents.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(LocationsTest, InstalledLayoutKeepsUserDataInTheDataHome) {
    struct Case {
        const char* name;
        const char* exe_dir;  // under the prefix
        bool data_home_set;   // else only HOME is set
    };
    const std::vector<Case> cases = {
        {"games, data home set", "games", true},
        {"games, default data home", "games", false},
        {"bin, data home set", "bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path prefix = dir.path() / "usr";
        const fs::path home = dir.path() / "home";
        fs::create_directories(prefix / "share" / "tolvane-u" / "locales");
        fs::create_directories(home);
        write_file(prefix / "share" / "tolvane-u" / "locales" / "en.json",
                   R"({"lang.name": "English"})");
        const fs::path exe = prefix / c.exe_dir / "tolvane-u";
        fs::create_directories(exe.parent_path());
        // Copied before the snapshot, since run_probe puts the program at the same place: were it
        // missing from the first list, the comparison at the end would see a new games/tolvane-u.
        fs::copy_file(TOLVANE_LOCATION_PROBE, exe);
        const std::vector<std::string> before = tree_of(prefix);

        const fs::path data_home = c.data_home_set ? dir.path() / "xdg" : home / ".local/share";
        std::vector<std::string> env = {"HOME=" + home.string()};
        // Without the unsetting, the probe would inherit any data home from the environment the
        // tests run in, and the default below HOME would go unchecked.
        env.push_back(c.data_home_set ? "XDG_DATA_HOME=" + data_home.string() : "-XDG_DATA_HOME");
        auto report = run_probe(exe, env);

        const fs::path base = data_home / "tolvane-u";
        EXPECT_EQ(report["packaged"], "1");
        EXPECT_EQ(report["resources"], (prefix / "share" / "tolvane-u" / "locales").string());
        EXPECT_EQ(report["prefs"], (base / "tolvane_preferences.json").string());
        EXPECT_EQ(report["knowledge"], (base / "knowledge").string());
        EXPECT_EQ(report["languages"], "en");
        // The base is made with its parents; the knowledge folder is the store's to make.
        EXPECT_TRUE(fs::is_directory(base));
        EXPECT_FALSE(fs::exists(base / "knowledge"));
        EXPECT_EQ(tree_of(prefix), before);
    }
}

TEST_F(LocationsTest, BinDirectoryWithoutInstalledResourcesIsADevelopmentRun) {
    struct Case {
        const char* name;
        const char* exe;
        const char* resource_dir;  // created relative to the temporary directory, or null
    };
    // A packaged run takes both a directory named bin or games and share/tolvane-u/locales beside
    // it. The third row has the right name but stops at share/tolvane-u; the fourth has the whole
    // resource tree but lies in libexec. So each reports 0 and keeps its paths next to the
    // executable.
    const std::vector<Case> cases = {
        {"bin without share", "p/bin/tolvane-u", nullptr},
        {"games without share", "p/games/tolvane-u", nullptr},
        {"share without locales", "p/games/tolvane-u", "p/share/tolvane-u"},
        {"not named bin or games", "p/libexec/tolvane-u", "p/share/tolvane-u/locales"},
        {"path with spaces", "my games/tolvane-u", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.resource_dir) fs::create_directories(dir.path() / c.resource_dir);
        const fs::path exe = dir.path() / c.exe;
        // The data home is set but not created: a run wrongly taken for packaged would make it,
        // which the last check would notice.
        auto report = run_probe(exe, {"XDG_DATA_HOME=" + (dir.path() / "xdg").string()});
        EXPECT_EQ(report["packaged"], "0");
        EXPECT_EQ(report["resources"], (exe.parent_path() / "locales").string());
        EXPECT_EQ(report["prefs"], (exe.parent_path() / "tolvane_preferences.json").string());
        EXPECT_FALSE(fs::exists(dir.path() / "xdg"));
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
    // The codes come on one line; they are split at whitespace and sorted, so the order in which
    // the program lists them does not matter.
    std::vector<std::string> langs{std::istream_iterator<std::string>(codes), {}};
    std::sort(langs.begin(), langs.end());
    EXPECT_EQ(langs, (std::vector<std::string>{"de", "en", "es", "fr"}));
}

}  // namespace
}  // namespace tolvane
