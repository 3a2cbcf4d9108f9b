/*
 * Tests work on a live interpreter whose dialog commands are C++ lambdas bound to the fixture. A
 * test queues answers, triggers the interface and runs the event loop with one of the pump
 * methods; each fake logs its call in `dialogs` before it picks an answer. Answers must be queued
 * before the dialog opens, since a fake returns at once.
 */
#pragma once

// A fresh Tk interpreter per test, with the dialogs replaced by fakes that record their calls
// and return scripted answers. Needs a display (the tests run under Xvfb).

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tk_layer.hpp"

namespace tolvane::testing {

struct DialogCall {
    std::string command;  // "tk_messageBox", "tk_getSaveFile" or "open_external"
    Args args;
    // The value given after `name` ("-title" ...), or "" when absent.
    std::string option(const std::string& name) const {
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == name) return args[i + 1];
        }
        return std::string();
    }
};

class TkTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk = std::make_unique<TkApp>();
        tk->set_background_error_hook(
            [this](const std::string& message) { background_errors.push_back(message); });
        tk->define_command("tk_messageBox", [this](const Args& args) {
            dialogs.push_back({"tk_messageBox", args});
            if (!message_box_answers.empty()) {
                std::string answer = message_box_answers.front();
                message_box_answers.pop_front();
                return answer;
            }
            // A throwaway record, never logged, just to reuse the option lookup. With no answer
            // queued, a "yesno" box gets "no", so unscripted confirmations decline; other types
            // get "ok".
            DialogCall call{"", args};
            return std::string(call.option("-type") == "yesno" ? "no" : "ok");
        });
        tk->define_command("tk_getSaveFile", [this](const Args& args) {
            dialogs.push_back({"tk_getSaveFile", args});
            // Tk's own dialog returns an empty string when cancelled, so an unscripted save counts
            // as cancelled.
            if (save_file_answers.empty()) return std::string();
            std::string answer = save_file_answers.front();
            save_file_answers.pop_front();
            return answer;
        });
        tk->define_command("::tolvane::open_external", [this](const Args& args) {
            dialogs.push_back({"open_external", args});
            return std::string("1");
        });
    }

    // Members are destroyed in reverse order, which would leave `tk` alive after the containers
    // its callbacks write to; resetting it here ends it first.
    void TearDown() override { tk.reset(); }

    // Processes events for about `ms` milliseconds of real time.
    void pump(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Runs at least one pass, even for 0 ms, and checks the time only once no event is ready.
        do {
            while (tk->do_one_event(true)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }

    // Processes events until `done` holds; false when it did not within `timeout_ms`.
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 20000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        // `done` is tested before the deadline and after each single event, so a condition that
        // already holds succeeds even with a timeout of 0.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            if (!tk->do_one_event(true)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Copies in call order; the link opener is logged as "open_external", without its namespace.
    std::vector<DialogCall> calls_of(const std::string& command) const {
        std::vector<DialogCall> out;
        for (const auto& call : dialogs) {
            if (call.command == command) out.push_back(call);
        }
        return out;
    }

    std::string cget(const std::string& path, const std::string& option) {
        return tk->call({path, "cget", option});
    }
    bool instate(const std::string& path, const std::string& state) {
        return tk->call({path, "instate", state}) == "1";
    }
    bool mapped(const std::string& path) {
        // Tk maps widgets in idle callbacks, so a newly placed one would still read as unmapped
        // without this.
        tk->update_idletasks();
        return tk->call({"winfo", "ismapped", path}) == "1";
    }

    std::unique_ptr<TkApp> tk;
    std::vector<DialogCall> dialogs;
    std::deque<std::string> message_box_answers;
    std::deque<std::string> save_file_answers;
    std::vector<std::string> background_errors;
};

}  // namespace tolvane::testing
