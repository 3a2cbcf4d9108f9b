#pragma once

// The Tk layer: the only code that includes tcl.h / tk.h. Which thread may call what, and the
// Poster's lock: docs/threads.md.
//
// Usage, all on the thread that created the TkApp (the UI thread) unless said otherwise:
//
//   TkApp tk;                                            // interpreter + Tk, root window "."
//   tk.call({"ttk::label", ".l", "-text", name});        // one word per argument, never a script
//   tk.call({"pack", ".l", "-side", "left", "-padx", 5});
//   tk.call({".l", "configure", "-style", "Title.TLabel"});
//   std::string t = tk.call({".l", "cget", "-text"});    // results come back as UTF-8
//   tk.call({"ttk::combobox", ".c", "-values", Word::list({"5s", "10s", "30s"})});
//
//   // C++ callbacks become Tcl commands; tie them to a widget so they go away with it.
//   tk.call({"ttk::button", ".b", "-text", "OK"});
//   tk.call({".b", "configure", "-command", tk.command(".b", [&] { on_ok(); })});
//   // With arguments (e.g. from bind): the callback gets the words after the command name.
//   tk.call({"bind", ".c", "<<ComboboxSelected>>", Word::list({tk.command(".c", [&] { ... })})});
//
//   tk.after(500, [&] { ... });                          // one-shot timer, ms; cancel_after(id)
//   Poster p = tk.poster(); std::thread([p] { p.post([] { ... }); }).detach();  // any thread
//
//   tk.ask_yes_no(title, message);  tk.show_info(title, message);   // through tk_messageBox
//   tk.get_save_file({"-title", t, "-initialfile", name});          // "" when cancelled
//   tk.clipboard_set(text);  tk.open_external(path_or_url);         // xdg-open
//   tk.set_dialog_language("fr");   // the buttons of those dialogs: "Oui" / "Non"
//   TkApp::Area a = tk.work_area(); // the screen less the desktop's panels
//
// Errors: call() throws TkError carrying Tcl's message; try_call() returns it instead.
// A callback that throws becomes a Tcl error (a background error when run from an event),
// and background errors are written to standard error.
//
// Never put user text into a bind script: bind substitutes every %. Pass ids instead.

#include <signal.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;

namespace tolvane {

class TkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number in a word Tcl gives back (a result, a variable, a command's argument): decimal
// digits with an optional leading '-', nothing around them; none otherwise.
inline std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The number in a word Tcl gives back, or `fallback` when it holds none.
inline int to_int(std::string_view text, int fallback = 0) { return parse_int(text).value_or(fallback); }

// One word of a Tcl command: a text, or a list of words (option values such as -values, or a
// command prefix given to -command / after / bind).
class Word {
public:
    Word(const char* text) : text_(text) {}
    Word(std::string text) : text_(std::move(text)) {}
    Word(std::string_view text) : text_(text) {}
    Word(int value) : text_(std::to_string(value)) {}
    Word(long value) : text_(std::to_string(value)) {}
    Word(long long value) : text_(std::to_string(value)) {}
    Word(unsigned value) : text_(std::to_string(value)) {}
    Word(unsigned long value) : text_(std::to_string(value)) {}
    Word(std::vector<std::string> items);
    static Word list(std::initializer_list<Word> items);
    static Word list(std::vector<Word> items);

    bool is_list() const { return is_list_; }
    const std::string& text() const { return text_; }
    const std::vector<Word>& items() const { return items_; }

private:
    Word() = default;
    std::string text_;
    std::vector<Word> items_;
    bool is_list_ = false;
};

using Args = std::vector<std::string>;

struct CallResult {
    bool ok = false;
    std::string value;  // the result, or the error message
};

struct PostState;

// Hands closures to the UI thread from any thread, in order of arrival. Copyable; a closure
// posted after its TkApp is gone is dropped without running.
class Poster {
public:
    Poster() = default;
    // False when the closure was dropped because the UI has ended.
    bool post(std::function<void()> fn) const;
    // Call at the end of a thread that posted: frees Tcl's per-thread cache of that thread.
    void end_thread() const;

private:
    friend class TkApp;
    explicit Poster(std::shared_ptr<PostState> state) : state_(std::move(state)) {}
    std::shared_ptr<PostState> state_;
};

class TkApp {
public:
    // Creates the interpreter, runs Tcl_Init and Tk_Init (needs a display), replaces `exit`
    // and installs the background-error handler. Throws TkError.
    explicit TkApp(const char* argv0 = nullptr);
    ~TkApp();  // drops posted closures not yet run, destroys the windows, deletes the interpreter
    TkApp(const TkApp&) = delete;
    TkApp& operator=(const TkApp&) = delete;

    // Runs one command given as separate words; returns its result. Throws TkError.
    std::string call(std::initializer_list<Word> words);
    std::string call(const std::vector<Word>& words);
    // The same, but reports a failure in the result instead of throwing.
    CallResult try_call(std::initializer_list<Word> words);
    CallResult try_call(const std::vector<Word>& words);
    // Runs a command and splits its result as a Tcl list.
    std::vector<std::string> call_list(std::initializer_list<Word> words);
    std::vector<std::string> split_list(const std::string& list);

    // Registers a callback as a new Tcl command and returns its unique name. With an owner,
    // the command is deleted when that (existing) window is destroyed; without one it lives
    // until the interpreter ends or delete_command is called.
    std::string command(const std::string& owner, std::function<void()> fn);
    std::string command(std::function<void()> fn);
    // Callback that receives the words after the command name and returns the command's result.
    std::string command_args(const std::string& owner, std::function<std::string(const Args&)> fn);
    std::string command_args(std::function<std::string(const Args&)> fn);
    // A command of a given name (replacing any command of that name; tests use it for fakes).
    void define_command(const std::string& name, std::function<std::string(const Args&)> fn);
    void delete_command(const std::string& name);
    // Deletes `command` when window `owner` is destroyed. Throws TkError when it does not exist.
    void tie_to_window(const std::string& owner, const std::string& command);

    // One-shot timer after `ms` milliseconds. Returns an id for cancel_after.
    std::string after(int ms, std::function<void()> fn);
    void cancel_after(const std::string& id);

    Poster poster() const { return Poster(post_state_); }
    void post(std::function<void()> fn) const { poster().post(std::move(fn)); }

    // Global Tcl variables (for -textvariable / -variable).
    void set_var(const std::string& name, const std::string& value);
    std::string get_var(const std::string& name);  // "" when unset

    // Event loop. run() returns when the root window is gone, quit() was called, or the
    // Tcl `exit` command ran.
    void run();
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // Processes one event; false when there was none (with dont_wait).
    bool do_one_event(bool dont_wait = true);
    void update();            // Tk's update: every pending event and redraw
    void update_idletasks();  // pending layout and redraw only
    bool window_exists(const std::string& path);
    // The class of the main window, the second part of its WM_CLASS, by which a desktop ties
    // the window to its launcher.
    void set_main_window_class(const std::string& name);
    bool root_exists() { return window_exists("."); }
    // The code given to Tcl `exit`, once it ran (it destroys "." instead of ending the process).
    std::optional<int> exit_code() const { return exit_code_; }

    // Dialogs, through the Tcl commands tk_messageBox and tk_getSaveFile so tests can replace
    // them. A failing dialog counts as "no" / cancelled.
    std::string message_box(const std::vector<Word>& options);
    bool ask_yes_no(const std::string& title, const std::string& message,
                    const std::string& parent = ".");
    void show_info(const std::string& title, const std::string& message,
                   const std::string& parent = ".");
    void show_warning(const std::string& title, const std::string& message,
                      const std::string& parent = ".");
    void show_error(const std::string& title, const std::string& message,
                    const std::string& parent = ".");
    std::string get_save_file(const std::vector<Word>& options);
    // The clipboard of the root window.
    void clipboard_set(const std::string& text);
    std::string clipboard_get();
    // Opens a file or address with the desktop opener, through the Tcl command
    // ::tolvane::open_external (which starts "xdg-open" without a shell, its output discarded,
    // not waited for: spawn.hpp). False when it could not be started.
    bool open_external(const std::string& target);

    // The part of the screen that windows may use (the desktop's work area, without its panels),
    // in pixels; the whole screen when the desktop does not say.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Area work_area();
    // Tk's own dialogs (message boxes, the save-file dialog) speak this language from now on.
    void set_dialog_language(const std::string& code);

    // Runs `fn` on the UI thread, from the event loop, when one of `signals` arrives: the
    // handler only writes the signal's number to a pipe that the loop watches. Each call
    // replaces the previous one; the signals go back to their former handling when this
    // TkApp ends.
    void on_signals(const std::vector<int>& signals, std::function<void(int)> fn);
    // From now until the process ends, the watched signals are ignored, also after this TkApp
    // ends: the closing path that one of them starts runs to its end, and a second signal
    // meanwhile (or between the end of the loop and the end of the process) cannot cut it short.
    void ignore_signals();

    // Runs `fn` when the connection to the X server is lost (the server ended, the session
    // closed), and then ends the process with status 1 instead of Xlib's exit(): no static
    // destructor runs under threads that are still working. `fn` runs inside Xlib's handler,
    // with the display gone: it must not touch Tk or Tcl. Process-wide; the last call wins.
    static void on_display_lost(std::function<void()> fn);

    // Called with every background error message before it is written to standard error.
    void set_background_error_hook(std::function<void(const std::string&)> hook) {
        bgerror_hook_ = std::move(hook);
    }

    // Tcl_Finalize, for the very end of main.
    static void finalize_process();

    // Path helpers: child_path(".", "a") is ".a", child_path(".a", "b") is ".a.b".
    static std::string child_path(const std::string& parent, const std::string& name);

    struct Impl;  // internal

private:
    Tcl_Obj* to_obj(const Word& word);
    std::string from_obj(Tcl_Obj* obj);
    std::string new_command_name();
    CallResult eval(const std::vector<Word>& words);

    Tcl_Interp* interp_ = nullptr;
    void* utf8_ = nullptr;  // Tcl_Encoding
    std::shared_ptr<PostState> post_state_;
    std::map<std::string, std::string> afters_;  // after id -> its command
    std::uint64_t next_command_ = 0;
    bool quit_requested_ = false;
    std::optional<int> exit_code_;
    std::function<void(const std::string&)> bgerror_hook_;
    std::function<void(int)> signal_fn_;
    std::vector<std::pair<int, struct sigaction>> former_signal_actions_;
    bool signals_ignored_ = false;
};

}  // namespace tolvane
