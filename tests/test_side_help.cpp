// Help: the page of the current language through a fake "xdg-open" or browser on PATH.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "spawn.hpp"
#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

// One start of a fake opener, as read back from its record: the name it was run under and its
// arguments, without the program name.
struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// An environment of one test: resources with help pages, a PATH holding only the chosen fakes,
// and the records the fakes leave.
class HelpTest : public SideTest {
protected:
    // The base SetUp comes first because it creates dir, under which everything here lives. The
    // variables are saved before they are changed, so that TearDown can put back what the process
    // had.
    void SetUp() override {
        SideTest::SetUp();
        bin = dir / "bin";
        log = dir / "log";
        // The spaces show whether a path stays one argument and whether it gets encoded on its way
        // to the opener.
        resources = dir / "resources with spaces";
        fs::create_directories(bin);
        fs::create_directories(log);
        fs::create_directories(resources / "locales");
        save_env("PATH");
        save_env("BROWSER");
        save_env("TOLVANE_FAKE_OPENER_LOG");
        // With bin as the whole PATH, an opener installed on the machine cannot be found, and a
        // test decides which programs exist by what it links there.
        setenv("PATH", bin.c_str(), 1);
        unsetenv("BROWSER");
        setenv("TOLVANE_FAKE_OPENER_LOG", log.c_str(), 1);
        set_location_bases_for_testing(resources, dir / "data");
        // The product's own opener command in place of the recording fake of the fixture: the
        // fakes on PATH see what a real run would start.
        tk->define_command("::tolvane::open_external", open_external_command);
    }

    // The environment belongs to the whole process, so it is restored for the tests that follow.
    // The base TearDown goes last, as it deletes the directory that PATH and the log variable
    // pointed into.
    void TearDown() override {
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, dir / "data");
        for (const auto& [name, value] : saved_env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                // A variable that was not set before is removed again, since an empty value is not
                // the same as none.
                unsetenv(name.c_str());
            }
        }
        SideTest::TearDown();
    }

    void save_env(const std::string& name) {
        const char* value = getenv(name.c_str());
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        saved_env.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    void install_fake(const std::string& name) {
        // One binary plays every opener: it names its record after the name it was started by,
        // which is the link's. Creating a link that already exists throws, so a name can be
        // installed only once per empty bin.
        fs::create_symlink(TOLVANE_FAKE_OPENER, bin / name);
    }
    void add_page(const std::string& lang) {
        // The content does not matter, as the fakes record the path and never read the page.
        write_file(resources / "locales" / ("help_" + lang + ".html"), "<html></html>");
    }
    fs::path page(const std::string& lang) {
        return resources / "locales" / ("help_" + lang + ".html");
    }

    // Reads every finished record in the log. Directory order is unspecified, so the result does
    // not tell which program started first.
    std::vector<Launch> launches() {
        std::vector<Launch> found;
        for (const auto& file : fs::directory_iterator(log)) {
            const std::string name = file.path().filename().string();
            // A record still being written ends in ".part" and would give cut arguments. The size
            // test keeps size() - 5 from wrapping on short names.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) continue;
            // Cuts the pid at the last dot: "xdg-open.4711" gives "xdg-open".
            Launch launch{name.substr(0, name.rfind('.')), {}};
            const std::string content = read_file(file.path());
            std::size_t start = 0;
            for (std::size_t i = 0; i < content.size(); ++i) {
                // Every argument ends in a NUL, so empty ones survive: the bytes a, NUL, NUL give
                // "a" and "".
                if (content[i] != '\0') continue;
                launch.args.push_back(content.substr(start, i - start));
                start = i + 1;
            }
            found.push_back(launch);
        }
        return found;
    }

    // The fakes are not waited for: give them time to leave their record.
    std::vector<Launch> wait_for_launches(std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Running out of time is not an error here; the caller sees it as too few launches.
        while (launches().size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // For a count of 0 the loop ends at once, and this pause is the only time an unwanted
        // launch has to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // no extra launches
        return launches();
    }

    fs::path bin, log, resources;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

// Children of this process that have ended but were not reaped.
int zombie_children() {
    int zombies = 0;
    const std::string me = std::to_string(getpid());
    for (const auto& proc : fs::directory_iterator("/proc")) {
        const std::string pid = proc.path().filename().string();
        // Only the all-digit names in /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        try {
            stat = read_file(proc.path() / "stat");
        } catch (const std::exception&) {
            continue;  // the process ended while the list was read
        }
        // The program name stands in parentheses and may itself hold spaces or a ")", so the
        // fields are counted from the last one. In "4711 (xdg-open) Z 4700 1" the state is two
        // characters after it and the parent's pid starts four after it.
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size()) continue;
        // After ") " come the state and the parent's pid.
        const char state = stat[close + 2];
        const std::string rest = stat.substr(close + 4);
        const std::string parent = rest.substr(0, rest.find(' '));
        if (parent == me && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST_F(HelpTest, MissingPageOfTheCurrentLanguageShowsTheMessageBox) {
    install_fake("xdg-open");
    // Only the French page exists while the language is English, so falling back to another
    // language would start the opener.
    add_page("fr");
    i18n().set_language("en");
    ui->_show_help();
    const auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-title"), T("help.title"));
    EXPECT_EQ(boxes[0].option("-message"), T("help.content"));
    EXPECT_TRUE(wait_for_launches(0).empty()) << "no other language is tried";
}

TEST_F(HelpTest, XdgOpenGetsTheAbsolutePathAsItsOnlyArgument) {
    install_fake("xdg-open");
    // A browser is present too, so the single launch shows that xdg-open is preferred.
    install_fake("sensible-browser");
    add_page("fr");
    ui->_show_help();
    const auto found = wait_for_launches(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].program, "xdg-open");
    EXPECT_EQ(found[0].args, (std::vector<std::string>{page("fr").string()}));
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
}

TEST_F(HelpTest, RelativeResourcePathIsMadeAbsolute) {
    install_fake("xdg-open");
    add_page("fr");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    set_location_bases_for_testing("resources with spaces", dir / "data");
    ui->_show_help();
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would run in a deleted directory.
    fs::current_path(cwd);
    const auto found = wait_for_launches(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].args, (std::vector<std::string>{page("fr").string()}));
}

TEST_F(HelpTest, BrowserFallbackWithoutXdgOpen) {
    struct Case {
        const char* name;
        std::vector<std::string> fakes;
        // No value means BROWSER is unset; otherwise it is a colon-separated list tried in order.
        std::optional<std::string> browser_env;
        std::string expected_program;
    };
    const std::vector<Case> cases = {
        {"sensible-browser",
         {"sensible-browser", "x-www-browser"},
         std::nullopt,
         "sensible-browser"},
        {"x-www-browser last", {"x-www-browser"}, std::nullopt, "x-www-browser"},
        {"$BROWSER first, missing entries skipped",
         {"my-browser", "sensible-browser"},
         "no-such-browser:my-browser",
         "my-browser"},
    };
    add_page("fr");
    for (const auto& c : cases) {
        // Both directories start empty for each case: an old fake could be chosen again, and an
        // old record would be counted as a launch.
        fs::remove_all(bin);
        fs::remove_all(log);
        fs::create_directories(bin);
        fs::create_directories(log);
        for (const auto& fake : c.fakes) install_fake(fake);
        if (c.browser_env) {
            setenv("BROWSER", c.browser_env->c_str(), 1);
        } else {
            unsetenv("BROWSER");
        }
        ui->_show_help();
        const auto found = wait_for_launches(1);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].program, c.expected_program) << c.name;
        // "file://" and the path as it stands: spaces are not encoded.
        EXPECT_EQ(found[0].args, (std::vector<std::string>{"file://" + page("fr").string()}))
            << c.name;
    }
}

TEST_F(HelpTest, OpenerOutputIsDiscardedAndTheOpenerReaped) {
    install_fake("xdg-open");
    add_page("fr");
    // Catch anything the opener would write on our standard output or error.
    const fs::path caught = dir / "caught";
    const int sink = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(sink, 0);
    // Text still buffered by the test program would otherwise be flushed into the sink and be
    // taken for the opener's output.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = dup(1);
    const int saved_err = dup(2);
    dup2(sink, 1);
    dup2(sink, 2);
    ui->_show_help();
    // The opener keeps the descriptors it was started with, so restoring ours now does not hide
    // later output from the sink, and failure messages below are visible again.
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    close(sink);
    // The fake writes its output before its record, so the caught file may be read only after this
    // wait.
    ASSERT_EQ(wait_for_launches(1).size(), 1u);
    EXPECT_EQ(read_file(caught), "");

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The opener may end a little after its record appears, and reaping follows that, so the count
    // is polled.
    while (zombie_children() > 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(zombie_children(), 0);
}

TEST_F(HelpTest, PageGoesThroughTheOpenerCommandAndItsRefusalToTheBrowser) {
    install_fake("xdg-open");
    install_fake("sensible-browser");
    add_page("fr");
    std::vector<Args> opened;
    // Replaces the command with one that notes its arguments and answers "0", the refusal that
    // must send the page on to a browser.
    tk->define_command("::tolvane::open_external", [&opened](const Args& args) {
        opened.push_back(args);
        return std::string("0");
    });
    ui->_show_help();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (Args{page("fr").string()}));
    const auto found = wait_for_launches(1);
    ASSERT_EQ(found.size(), 1u) << "xdg-open is started by the command alone";
    EXPECT_EQ(found[0].program, "sensible-browser");
    EXPECT_EQ(found[0].args, (std::vector<std::string>{"file://" + page("fr").string()}));
}

TEST_F(HelpTest, OpenerCommandTakesExactlyOneTarget) {
    install_fake("xdg-open");
    // No target, an empty one and two targets must each make the command fail, not answer "0".
    for (const Args& args : {Args{}, Args{""}, Args{"a", "b"}}) {
        std::vector<Word> words{Word("::tolvane::open_external")};
        for (const std::string& arg : args) words.emplace_back(arg);
        EXPECT_FALSE(tk->try_call(words).ok) << args.size();
    }
    // Spaces, brackets and the dollar sign mean something to Tcl, yet must reach the opener
    // unchanged as one argument.
    EXPECT_EQ(tk->call({"::tolvane::open_external", "/a b/[c] $d.html"}), "1");
    const auto found = wait_for_launches(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].args, (std::vector<std::string>{"/a b/[c] $d.html"}));

    // With no opener left on PATH the command answers "0" rather than raising an error.
    fs::remove(bin / "xdg-open");
    EXPECT_EQ(tk->call({"::tolvane::open_external", "/x.html"}), "0");
}

// A missing program and one that may not be executed must both be reported to the caller, since
// help relies on that answer to try something else.
TEST(SpawnDetached, ProgramThatCannotStart) {
    EXPECT_FALSE(spawn_detached("/nonexistent/tolvane-no-such-program", {"x"}));
    EXPECT_FALSE(spawn_detached("/dev/null", {}));  // not executable
}

}  // namespace
}  // namespace tolvane::testing
