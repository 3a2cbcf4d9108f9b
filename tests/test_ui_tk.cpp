// The Tk layer: words reach Tcl literally, strings cross the boundary exactly, callbacks and
// timers live as long as they should, and closures posted from other threads run in order.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"
#include "ui_fixture.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::DialogCall;
using testing::TkTest;

using test_support::TempDir;

// Texts that would run or break something if they were spliced into a script.
std::vector<std::string> hostile_texts(const fs::path& marker) {
    // The first text creates the marker file if Tcl ever runs it, which is how the tests notice an
    // evaluation that leaves no other trace. The others cover substitution, unbalanced braces,
    // backslashes, percent codes, line breaks and the empty text. The last one gives its length, 3
    // + 1 + 6 = 10, because a plain C string would end at the NUL.
    return {
        "[exec touch " + marker.string() + "]",
        "$env(HOME)",
        "{",
        "}",
        "a } b { c",
        "\\",
        "trailing \\",
        "\"",
        "Zoë 🤖 👤 🟢 🔴 ◄ →",
        "100%x done %W",
        "line\nbreak\ttab",
        "",
        std::string("nul\0inside", 10),
    };
}

using TkLayer = TkTest;

TEST_F(TkLayer, HostileTextsAreShownAndReturnedLiterally) {
    TempDir dir;
    fs::path marker = dir.path() / "ran";
    tk->call({"ttk::label", ".l"});
    // The entry and the variable are linked, so the loop can write on one side and read on the
    // other, in both directions.
    tk->call({"ttk::entry", ".e", "-textvariable", "::entry_text"});
    for (const std::string& text : hostile_texts(marker)) {
        SCOPED_TRACE(text);
        tk->call({".l", "configure", "-text", text});
        EXPECT_EQ(cget(".l", "-text"), text);
        tk->call({"wm", "title", ".", text});
        EXPECT_EQ(tk->call({"wm", "title", "."}), text);
        tk->set_var("::entry_text", text);
        EXPECT_EQ(tk->call({".e", "get"}), text);
        EXPECT_EQ(tk->get_var("::entry_text"), text);
        // Typed into the entry (insert) and read back through the variable.
        tk->call({".e", "delete", "0", "end"});
        tk->call({".e", "insert", "0", text});
        EXPECT_EQ(tk->get_var("::entry_text"), text);
        // Lets Tk redraw with this text before the next one replaces it, so that trouble while
        // drawing shows up in the checks after the loop.
        tk->update();
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(background_errors.empty());
}

TEST_F(TkLayer, CallbackArgumentsAndResultsCrossLiterally) {
    TempDir dir;
    fs::path marker = dir.path() / "ran";
    std::vector<std::string> seen;
    // Records what arrived and returns the first argument, so one call tests the way in through
    // seen and the way out through the result.
    std::string echo = tk->command_args([&](const Args& args) {
        seen.insert(seen.end(), args.begin(), args.end());
        return args.empty() ? std::string() : args.front();
    });
    for (const std::string& text : hostile_texts(marker)) {
        SCOPED_TRACE(text);
        seen.clear();
        EXPECT_EQ(tk->call({echo, text}), text);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], text);
        // As a -command prefix with the text as a fixed argument.
        tk->call({"ttk::button", ".b", "-command", Word::list({echo, text})});
        // The direct call above has already put the text in seen; without this the size check
        // would count two.
        seen.clear();
        tk->call({".b", "invoke"});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], text);
        // The next round creates .b again, and Tk refuses a path that is already in use.
        tk->call({"destroy", ".b"});
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(TkLayer, CodePointsRoundTripExactly) {
    std::string all;
    // Encodes by hand so that the expected bytes do not depend on the layer under test. U+1F916
    // takes the last branch and becomes F0 9F A4 96.
    auto append_utf8 = [&all](char32_t c) {
        if (c < 0x80) {
            all += static_cast<char>(c);
        } else if (c < 0x800) {
            all += static_cast<char>(0xC0 | (c >> 6));
            all += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            all += static_cast<char>(0xE0 | (c >> 12));
            all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            all += static_cast<char>(0xF0 | (c >> 18));
            all += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    // Steps through each code point below 0x3000 and then every 61st, which keeps the text small
    // yet reaches the four-byte range. It starts at U+0000, so code that stops at a NUL would lose
    // everything.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 61)) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // not characters
        append_utf8(c);
    }
    tk->set_var("::all", all);
    // Reading the variable and taking a command's result are two ways back from Tcl; both are
    // compared.
    EXPECT_EQ(tk->get_var("::all"), all);
    EXPECT_EQ(tk->call({"set", "::all"}), all);
    tk->call({"ttk::label", ".l", "-text", all});
    EXPECT_EQ(cget(".l", "-text"), all);
}

// Tcl holds 🤖 as two halves; cutting between them must still give UTF-8 back.
TEST_F(TkLayer, SplitCharactersComeBackAsUtf8) {
    const std::string robot = "🤖";
    const std::string replacement = "\uFFFD";
    tk->call({"ttk::entry", ".e", "-textvariable", "::typed"});
    struct Case {
        std::vector<Word> command;  // run after "a🤖b" is in the entry
        std::string expected;
    };
    // Positions count Tcl's halves: a is 0, the robot is 1 and 2, b is 3. Deleting 2 leaves a lone
    // first half, which comes back as U+FFFD. Inserting at 2 parts the halves, so one replacement
    // stands on either side of the x.
    const Case cases[] = {
        {{".e", "delete", 2}, "a" + replacement + "b"},  // BackSpace after 🤖: first half left
        {{".e", "delete", 1}, "a" + replacement + "b"},  // second half left
        {{".e", "insert", 2, "x"}, "a" + replacement + "x" + replacement + "b"},
        {{".e", "insert", "end", "🟢"}, "a" + robot + "b🟢"},
        {{".e", "delete", 3}, "a" + robot},
    };
    for (const Case& c : cases) {
        tk->set_var("::typed", "a" + robot + "b");
        tk->call(c.command);
        EXPECT_EQ(tk->get_var("::typed"), c.expected) << c.command.back().text();
        EXPECT_EQ(tk->call({".e", "get"}), c.expected);
    }
    // Two robots are four halves, 0 to 3. The range 1 to 2 takes the second half of one and the
    // first half of the next; in that order they form no character, so each becomes a replacement.
    EXPECT_EQ(tk->call({"string", "range", robot + robot, 1, 2}), replacement + replacement);
    // Tcl hands both halves over separately (CESU-style); they are joined again.
    EXPECT_EQ(tk->call({"string", "reverse", "x" + robot}), robot + "x");
    // A text that merely looks like a half (U+D7FF is a character) is left alone.
    EXPECT_EQ(tk->call({"set", "::k", "\uD7FF"}), "\uD7FF");
}

TEST_F(TkLayer, ErrorsReachTheCaller) {
    EXPECT_THROW(tk->call({"no_such_command", "x"}), TkError);
    // Where call throws, try_call hands the failure back: ok is false and value holds Tcl's
    // message.
    CallResult r = tk->try_call({"error", "Zoë failed"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "Zoë failed");

    // An exception in a C++ callback becomes a Tcl error whose message is the what() text, so the
    // Tcl side sees an ordinary failed command.
    std::string thrower = tk->command([] { throw std::runtime_error("boom 🤖"); });
    r = tk->try_call({thrower});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "boom 🤖");
}

TEST_F(TkLayer, BackgroundErrorsGoToTheHookNotADialog) {
    // A timer has no caller to receive the exception, so it has to arrive in background_errors.
    tk->after(0, [] { throw std::runtime_error("late failure"); });
    // An ASSERT, because the next line reads the first element and the list may still be empty on
    // a timeout.
    ASSERT_TRUE(pump_until([&] { return !background_errors.empty(); }, 5000));
    EXPECT_NE(background_errors[0].find("late failure"), std::string::npos);
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
}

TEST_F(TkLayer, CommandsGoAwayWithTheirWindow) {
    tk->call({"toplevel", ".t"});
    tk->call({"ttk::frame", ".t.f"});
    int runs = 0;
    // The path ties the command to that window's life. Destroying the frame must remove on_frame
    // but leave on_top, which belongs to the toplevel.
    std::string on_frame = tk->command(".t.f", [&] { ++runs; });
    std::string on_top = tk->command(".t", [&] { ++runs; });
    tk->call({on_frame});
    EXPECT_EQ(runs, 1);
    tk->call({"destroy", ".t.f"});
    // "info commands" with a name gives that name back if the command exists and an empty text if
    // not.
    EXPECT_EQ(tk->call({"info", "commands", on_frame}), "");
    EXPECT_EQ(tk->call({"info", "commands", on_top}), on_top);
    tk->call({"destroy", ".t"});
    EXPECT_EQ(tk->call({"info", "commands", on_top}), "");
    EXPECT_THROW(tk->command(".missing", [] {}), TkError);
}

TEST_F(TkLayer, CallbackMayDestroyItsOwnWindow) {
    tk->call({"toplevel", ".t"});
    tk->call({"ttk::button", ".t.close"});
    bool after_destroy = false;
    // Destroying .t takes .t.close with it, and so the very command that is running. The
    // assignment after it goes through the closure's captures, which must therefore outlive the
    // command's removal.
    std::string cmd = tk->command(".t.close", [&] {
        tk->call({"destroy", ".t"});
        after_destroy = true;  // the closure is still alive here
    });
    tk->call({".t.close", "configure", "-command", cmd});
    tk->call({".t.close", "invoke"});
    EXPECT_TRUE(after_destroy);
    EXPECT_FALSE(tk->window_exists(".t"));
}

TEST_F(TkLayer, TimersRunInOrderAndCanBeCancelled) {
    std::vector<int> order;
    // Registered first but due last: due time decides the order, and timers with the same delay
    // run in the order they were made.
    tk->after(30, [&] { order.push_back(3); });
    tk->after(0, [&] { order.push_back(1); });
    std::string cancelled = tk->after(0, [&] { order.push_back(99); });
    tk->after(0, [&] { order.push_back(2); });
    tk->cancel_after(cancelled);
    ASSERT_TRUE(pump_until([&] { return order.size() >= 3; }, 5000));
    // The wait above ends at three entries; this extra time would let a cancelled or repeated
    // timer add a fourth.
    pump(50);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // A timer's command is removed once it has run.
    EXPECT_EQ(tk->call({"after", "info"}), "");
}

TEST_F(TkLayer, PostedClosuresRunOnTheUiThreadInOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    const std::thread::id ui = std::this_thread::get_id();
    std::map<int, std::vector<int>> received;
    int wrong_thread = 0;
    std::vector<std::thread> producers;
    Poster poster = tk->poster();
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t, poster] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are captured by value because the closure runs long after the loop has
                // moved on. received and wrong_thread need no lock as long as the closures run on
                // the UI thread, which is what the test checks.
                poster.post([&, t, i] {
                    if (std::this_thread::get_id() != ui) ++wrong_thread;
                    received[t].push_back(i);
                });
            }
            poster.end_thread();
        });
    }
    // The UI thread handles no events while it waits here, so post must queue and return; if it
    // waited for its closure to run, this would hang.
    for (auto& p : producers) p.join();
    ASSERT_TRUE(pump_until(
        [&] {
            std::size_t n = 0;
            for (const auto& [t, v] : received) n += v.size();
            return n == kThreads * kPerThread;
        },
        10000));
    EXPECT_EQ(wrong_thread, 0);
    // Order is promised within one producer, not between them, hence one list per producer.
    for (const auto& [t, values] : received) {
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(values[i], i) << "producer " << t;
    }
}

TEST_F(TkLayer, PostingAfterTheEndIsHarmless) {
    Poster poster = tk->poster();
    bool ran = false;
    EXPECT_TRUE(poster.post([&] { ran = true; }));  // queued, never run: the app ends first
    // Destroys the app while the closure is still queued. The poster outlives it and from then on
    // reports false instead of queueing.
    tk.reset();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(poster.post([&] { ran = true; }));
    std::thread([poster] {
        poster.post([] {});
        poster.end_thread();
    }).join();
    EXPECT_FALSE(ran);
    // A later interpreter on the same thread does not run the dropped closure either.
    tk = std::make_unique<TkApp>();
    // Gives the new interpreter's loop a chance to run a leftover closure; ran would also be a
    // dangling risk in later tests if one survived.
    pump(20);
    EXPECT_FALSE(ran);
}

TEST_F(TkLayer, ExitEndsTheLoopInsteadOfTheProcess) {
    // Tcl's own exit would end the process. Here run returns, the code is kept in exit_code and
    // the root window is gone.
    tk->after(0, [&] { tk->call({"exit", "3"}); });
    tk->run();
    EXPECT_EQ(tk->exit_code(), 3);
    EXPECT_FALSE(tk->root_exists());
}

TEST_F(TkLayer, QuitEndsTheLoopAndKeepsTheWindow) {
    // Unlike exit, quit leaves the root window in place and exit_code empty, so a caller can tell
    // the two endings apart.
    tk->after(0, [&] { tk->quit(); });
    tk->run();
    EXPECT_TRUE(tk->quit_requested());
    EXPECT_TRUE(tk->root_exists());
    EXPECT_FALSE(tk->exit_code().has_value());
}

TEST_F(TkLayer, WatchedSignalsRunTheirHandlerOnTheUiThreadAndAreRestoredAfterwards) {
    const std::vector<int> watched = {SIGINT, SIGTERM, SIGHUP};
    std::vector<int> seen;
    std::vector<bool> on_ui_thread;
    const std::thread::id ui_thread = std::this_thread::get_id();
    // The handler calls tk and fills plain vectors, which is possible because it runs from the
    // loop and not inside the signal itself. The third signal ends the loop.
    tk->on_signals(watched, [&](int sig) {
        seen.push_back(sig);
        on_ui_thread.push_back(std::this_thread::get_id() == ui_thread);
        if (seen.size() == watched.size()) tk->quit();
    });
    // From this thread and from another one: the process is not ended, the loop is told.
    ::raise(SIGINT);
    // The signals are sent before run starts, so they must be kept until the loop can deliver
    // them. The join keeps SIGTERM ahead of SIGHUP, which the comparison with watched relies on.
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    ::raise(SIGHUP);
    tk->after(5000, [&] { tk->quit(); });  // a missing signal must not hang the test
    tk->run();
    EXPECT_EQ(seen, watched);
    EXPECT_EQ(on_ui_thread, std::vector<bool>(watched.size(), true));

    tk.reset();
    for (int sig : watched) {
        struct sigaction now {};
        // With a null new action sigaction changes nothing and just reads the present one.
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    }
    tk = std::make_unique<TkApp>();  // for the fixture's tear-down
}

// Once the closing path has begun, a second signal must not end the process half way, nor
// between the end of the loop and the end of the process.
TEST_F(TkLayer, IgnoredSignalsStayIgnoredAfterTheLoop) {
    const std::vector<int> watched = {SIGINT, SIGTERM, SIGHUP};
    int seen = 0;
    tk->on_signals(watched, [&](int) { ++seen; });
    // Comes after on_signals, so it has to override the handler that was just installed.
    tk->ignore_signals();
    for (int sig : watched) ::raise(sig);  // the default action would end the test
    // Leaves the loop running for a moment, so that a signal wrongly passed on would reach the
    // counter.
    tk->after(50, [&] { tk->quit(); });
    tk->run();
    EXPECT_EQ(seen, 0);

    tk.reset();
    // Here destroying the app must not bring the default action back, unlike in the test before.
    // Signal actions belong to the whole process, so the loop resets them itself to keep later
    // tests unaffected.
    for (int sig : watched) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << sig;
        ::signal(sig, SIG_DFL);
    }
    tk = std::make_unique<TkApp>();  // for the fixture's tear-down
}

TEST_F(TkLayer, DialogsGoThroughTheReplaceableCommands) {
    const std::string title = "[exec touch /nonexistent/x] {";
    const std::string message = "Zoë 🤖\n$env(HOME) \\ \"";
    struct Case {
        std::string answer;
        bool expected;
    };
    // Just "yes" counts as agreement; closing or cancelling is the same as "no".
    for (const Case& c : {Case{"yes", true}, Case{"no", false}, Case{"cancel", false}}) {
        message_box_answers.push_back(c.answer);
        EXPECT_EQ(tk->ask_yes_no(title, message), c.expected) << c.answer;
    }
    ASSERT_EQ(calls_of("tk_messageBox").size(), 3u);
    const DialogCall call = calls_of("tk_messageBox")[0];
    EXPECT_EQ(call.option("-title"), title);
    EXPECT_EQ(call.option("-message"), message);
    EXPECT_EQ(call.option("-type"), "yesno");

    tk->show_info("i", "m");
    EXPECT_EQ(dialogs.back().option("-type"), "ok");
    EXPECT_EQ(dialogs.back().option("-icon"), "info");

    // One answer for two calls: the second finds none left and gives the empty path of a cancelled
    // dialog.
    save_file_answers.push_back("/tmp/a b/[x].txt");
    EXPECT_EQ(tk->get_save_file({"-title", title}), "/tmp/a b/[x].txt");
    EXPECT_EQ(tk->get_save_file({"-title", title}), "");  // cancelled

    // A dialog that fails counts as "no".
    tk->define_command("tk_messageBox",
                       [](const Args&) -> std::string { throw std::runtime_error("no display"); });
    EXPECT_FALSE(tk->ask_yes_no("t", "m"));

    EXPECT_TRUE(tk->open_external("/tmp/help [1].html"));
    EXPECT_EQ(dialogs.back().command, "open_external");
    EXPECT_EQ(dialogs.back().args, (Args{"/tmp/help [1].html"}));
}

TEST_F(TkLayer, ClipboardHoldsTextExactly) {
    const std::string text = "🟢  2  →  🔴  1  ◄\n-- {x} $y";
    tk->clipboard_set(text);
    EXPECT_EQ(tk->clipboard_get(), text);
}

TEST_F(TkLayer, ListsSplitLikeTcl) {
    // The C++ literal holds a backslash and a brace, which Tcl reads as a plain brace; the empty
    // braces are an element of their own.
    EXPECT_EQ(tk->split_list("a {b c} {} \\{"), (std::vector<std::string>{"a", "b c", "", "{"}));
    EXPECT_THROW(tk->split_list("{unbalanced"), TkError);
    EXPECT_EQ(tk->call({"llength", Word::list({"x y", "{", "", "🤖"})}), "4");
}

TEST_F(TkLayer, VariablesBindToWidgets) {
    tk->set_var("::v", "10s");
    tk->call({"ttk::combobox", ".c", "-textvariable", "::v", "-values",
              Word(std::vector<std::string>{"5s", "10s", "30s"})});
    EXPECT_EQ(tk->call({".c", "get"}), "10s");
    // Positions start at 0, so 2 picks "30s", and the widget writes it to the variable.
    tk->call({".c", "current", "2"});
    EXPECT_EQ(tk->get_var("::v"), "30s");
    // A variable that does not exist reads as empty instead of throwing.
    EXPECT_EQ(tk->get_var("::never_set"), "");
}

}  // namespace
}  // namespace tolvane
