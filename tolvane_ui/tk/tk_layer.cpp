/*
 * Runs a Tcl interpreter with Tk for C++ callers: Word values become Tcl objects, eval runs them
 * as one command, and results come back as UTF-8 strings. In the other direction define_command
 * turns a closure into a Tcl command, on which timers and window-owned callbacks are built. Other
 * threads hand closures to the UI thread through Poster, and signals reach it through a pipe. The
 * destructor shuts these two entrances first, then cancels timers and destroys the window while
 * the interpreter still works.
 */
#include "tk_layer.hpp"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "spawn.hpp"

namespace tolvane {

// Meeting point of the UI thread and the posting threads. The mutex makes "still alive" and "event
// queued" one step, so the destructor cannot slip in between them.
struct PostState {
    std::mutex mutex;
    bool alive = true;
    Tcl_ThreadId thread{};
    TkApp* app = nullptr;  // only read on the UI thread, while alive
};

int run_posted_event(Tcl_Event* event, int flags);

namespace {

// The self-pipe of the signals: made once and never closed, so that a handler can never write
// to a descriptor that has come to mean something else.
int signal_pipe[2] = {-1, -1};

// Runs in signal context, where hardly anything may be called: it writes one byte and leaves the
// work to the file handler set up in on_signals. errno is put back because the interrupted code
// may be about to read it.
extern "C" void note_signal(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a signal still to be handled: dropping this one is fine.
    [[maybe_unused]] const ssize_t r = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

using CommandFn = std::function<std::string(const Args&)>;

struct CommandBox {
    // Shared so that a command deleted while it runs (a button that destroys its own window)
    // keeps its closure until it returns.
    std::shared_ptr<CommandFn> fn;
    TkApp* app;
};

// Made by tie_to_window and freed by on_structure_event when the window is destroyed.
struct TieRecord {
    Tcl_Interp* interp;
    std::string command;
};

// Tcl allocates and frees events as raw memory and runs no destructors, so the closure sits behind
// a plain pointer that run_posted_event or drop_posted_event must delete.
struct PostedEvent {
    Tcl_Event header;  // must stay first: Tcl sees only the header
    std::function<void()>* fn;
    PostState* owner;
};

void delete_command_box(ClientData data) { delete static_cast<CommandBox*>(data); }

// Resizes and mappings arrive under the same event mask and are passed over; the record must
// survive until the window is really destroyed.
void on_structure_event(ClientData data, XEvent* event) {
    if (event->type != DestroyNotify) return;
    auto* tie = static_cast<TieRecord*>(data);
    // The window may be going down together with its interpreter, which then deletes its commands
    // itself.
    if (!Tcl_InterpDeleted(tie->interp)) Tcl_DeleteCommand(tie->interp, tie->command.c_str());
    delete tie;
}

void report_to_stderr(const std::string& message) {
    std::cerr << "Tolvane-U: background error: " << message << std::endl;
}

// A modal dialog command with its options; a failing dialog is reported and answers "".
std::string run_dialog(TkApp& tk, const char* command, const std::vector<Word>& options) {
    std::vector<Word> words{command};
    words.insert(words.end(), options.begin(), options.end());
    // The dialog runs an event loop of its own inside this call: timers, posted closures and
    // signal callbacks can run before it returns.
    CallResult r = tk.try_call(words);
    if (!r.ok) {
        std::cerr << "Tolvane-U: dialog failed: " << command << ": " << r.value << std::endl;
        return std::string();
    }
    return r.value;
}

// Filter for Tcl_DeleteEvents: 1 removes the event and lets Tcl free it, 0 leaves it queued.
// Events of other Tcl code, or of another TkApp on this thread, must stay.
int drop_posted_event(Tcl_Event* event, ClientData owner) {
    // Compare the proc first: only our own events have the owner field.
    if (event->proc != run_posted_event) return 0;
    auto* posted = reinterpret_cast<PostedEvent*>(event);
    if (posted->owner != owner) return 0;
    delete posted->fn;
    posted->fn = nullptr;
    return 1;
}

// Tcl keeps characters beyond U+FFFF as two UTF-16 halves, and an entry's BackSpace or a
// `string range` can split them: a half then comes out as a 3-byte ED A0..BF sequence, which
// is not UTF-8 (a JSON writer refuses it). Pairs are rejoined; a lone half becomes U+FFFD.
std::string repair_surrogates(std::string text) {
    // Both kinds of half start with the byte ED, so text without it needs no work.
    if (text.find('\xED') == std::string::npos) return text;
    // True when a whole three-byte half starts at i: second byte A0..AF for a high half, B0..BF
    // for a low one. Ordinary characters that start with ED have 80..9F there and do not match.
    // The length test comes first, so a sequence cut off at the end is never read past.
    auto half = [&text](std::size_t i, unsigned first) {
        return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
               (static_cast<unsigned char>(text[i + 1]) & 0xF0u) == first &&
               (static_cast<unsigned char>(text[i + 2]) & 0xC0u) == 0x80u;
    };
    // The low ten bits of a half: four from its second byte, six from its third.
    auto bits = [&text](std::size_t i) {
        return ((static_cast<unsigned char>(text[i + 1]) & 0x0Fu) << 6) |
               (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const bool high = half(i, 0xA0);
        if (!high && !half(i, 0xB0)) {
            out += text[i++];
        } else if (high && half(i + 3, 0xB0)) {
            // Example: ED A0 BD ED B8 80 gives 0x3D and 0x200, so c = 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written below as F0 9F 98 80.
            const unsigned c = 0x10000 + (bits(i) << 10) + bits(i + 3);
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
            i += 6;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the lone half is skipped; what follows is examined afresh, so a high half
            // followed by a complete pair costs one U+FFFD and the pair is still joined.
            i += 3;
        }
    }
    return out;
}

}  // namespace

struct TkApp::Impl {
    // Entry point from Tcl for the commands made by define_command. No C++ exception may cross
    // Tcl's C frames, so failures become a Tcl error with the exception's text as the result.
    static int trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
        auto* box = static_cast<CommandBox*>(data);
        std::shared_ptr<CommandFn> fn = box->fn;
        // Copied out before the closure runs: if the command deletes itself, box is gone by the
        // time the result is converted.
        TkApp* app = box->app;
        try {
            Args args;
            args.reserve(objc > 0 ? static_cast<std::size_t>(objc - 1) : 0);
            // objv[0] is the command's own name; the closure sees only what follows it.
            for (int i = 1; i < objc; ++i) args.push_back(app->from_obj(objv[i]));
            std::string result = (*fn)(args);
            Tcl_SetObjResult(interp, app->to_obj(Word(std::move(result))));
            return TCL_OK;
        } catch (const std::exception& e) {
            Tcl_SetObjResult(interp, app->to_obj(Word(std::string(e.what()))));
        } catch (...) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
        }
        return TCL_ERROR;
    }

    // Tcl passes the message and a dictionary of return options. The -errorinfo entry holds the
    // message with its stack trace, so it takes the place of the bare message when it can be read.
    static void background_error(TkApp& app, const Args& args) {
        std::string message = args.empty() ? std::string("?") : args[0];
        if (args.size() > 1) {
            CallResult info = app.try_call({"dict", "get", args[1], "-errorinfo"});
            if (info.ok && !info.value.empty()) message = info.value;
        }
        if (app.bgerror_hook_) app.bgerror_hook_(message);
        report_to_stderr(message);
    }
};

// Returning 0 keeps the event queued, 1 lets Tcl free it. During update_idletasks, for instance,
// timer events are not asked for, so posted closures wait for a later turn of the loop.
int run_posted_event(Tcl_Event* event, int flags) {
    // Posted closures behave as zero-delay timers.
    if ((flags & TCL_TIMER_EVENTS) == 0) return 0;
    auto* posted = reinterpret_cast<PostedEvent*>(event);
    // Ownership moves here before the call, so the closure is freed even when it throws.
    std::unique_ptr<std::function<void()>> fn(posted->fn);
    posted->fn = nullptr;
    if (!fn) return 1;
    try {
        (*fn)();
    } catch (const std::exception& e) {
        report_to_stderr(e.what());
    } catch (...) {
        report_to_stderr("unknown C++ exception");
    }
    return 1;
}

// Makes a list whatever the count: one item gives a list of one, not plain text, and no items give
// an empty list.
Word::Word(std::vector<std::string> items) : is_list_(true) {
    items_.reserve(items.size());
    for (auto& item : items) items_.emplace_back(std::move(item));
}

Word Word::list(std::initializer_list<Word> items) {
    Word w;
    w.is_list_ = true;
    w.items_.assign(items.begin(), items.end());
    return w;
}

// Takes over the items; the overload above has to copy them, since the elements of an initializer
// list are const.
Word Word::list(std::vector<Word> items) {
    Word w;
    w.is_list_ = true;
    w.items_ = std::move(items);
    return w;
}

// May be called from any thread. True means queued, not yet run; a closure still waiting when the
// TkApp ends is discarded unrun. False means there is no TkApp left to run it.
bool Poster::post(std::function<void()> fn) const {
    if (!state_) return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->alive) return false;
    // Tcl frees the event with its own allocator after running it, so it must come from ckalloc
    // and not from new.
    auto* event = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
    event->header.proc = run_posted_event;
    event->header.nextPtr = nullptr;
    event->fn = new std::function<void()>(std::move(fn));
    // Serves as a mark for drop_posted_event, which compares it and does not follow it.
    event->owner = state_.get();
    Tcl_ThreadQueueEvent(state_->thread, &event->header, TCL_QUEUE_TAIL);
    // Queueing alone does not wake a UI thread that is asleep waiting for events.
    Tcl_ThreadAlert(state_->thread);
    return true;
}

// Frees what Tcl keeps for the calling thread; meant for the end of a thread that has posted.
// Holding the mutex keeps the TkApp destructor from getting past its first steps while this runs.
void Poster::end_thread() const {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->alive) Tcl_FinalizeThread();
}

TkApp::TkApp(const char* argv0) {
    static std::once_flag found;
    // Tcl wants this before the first interpreter is created, and it concerns the whole process,
    // hence once even if several TkApp objects are made.
    std::call_once(found, [argv0] { Tcl_FindExecutable(argv0); });

    interp_ = Tcl_CreateInterp();
    utf8_ = Tcl_GetEncoding(interp_, "utf-8");
    // Tk reads its options from ::argv: keep it empty, the program takes no arguments.
    Tcl_SetVar2Ex(interp_, "argv", nullptr, Tcl_NewObj(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_, "argc", nullptr, Tcl_NewIntObj(0), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_, "argv0", nullptr, Tcl_NewStringObj("tolvane-u", -1), TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        // The message is copied before the interpreter that owns it is deleted. The destructor
        // does not run for a constructor that throws, so the cleanup is done here.
        std::string message = Tcl_GetStringResult(interp_);
        if (utf8_ != nullptr) Tcl_FreeEncoding(static_cast<Tcl_Encoding>(utf8_));
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
        throw TkError("cannot start Tk: " + message);
    }
    Tcl_CreateNamespace(interp_, "::tolvane", nullptr, nullptr);

    post_state_ = std::make_shared<PostState>();
    post_state_->thread = Tcl_GetCurrentThread();
    post_state_->app = this;

    define_command("::tolvane::bgerror", [this](const Args& args) {
        Impl::background_error(*this, args);
        return std::string();
    });
    // The empty path means this interpreter. The handler is a command prefix, to which Tcl appends
    // the message and the options dictionary.
    call({"interp", "bgerror", "", Word::list({"::tolvane::bgerror"})});

    // Tcl's exit would end the process under our feet; end the event loop instead.
    define_command("exit", [this](const Args& args) {
        // "exit 3" gives 3 and plain "exit" gives 0; a word that is no number, as in "exit abc",
        // gives 1.
        int code = 0;
        if (!args.empty()) {
            try {
                code = std::stoi(args[0]);
            } catch (const std::exception&) {
                code = 1;
            }
        }
        exit_code_ = code;
        // run() looks at this flag between events, so unlike Tcl's own exit this one returns, and
        // the script that called it goes on to its next command.
        quit_requested_ = true;
        if (window_exists(".")) try_call({"destroy", "."});
        return std::string();
    });

    // A Tcl command so that tests can put a fake in its place.
    define_command("::tolvane::open_external", open_external_command);
}

// Signals travel from note_signal through the pipe to this file handler, so fn runs on the UI
// thread from the event loop, free of the limits of signal context. The pipe must exist before the
// first handler is installed.
void TkApp::on_signals(const std::vector<int>& signals, std::function<void(int)> fn) {
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw TkError("cannot watch signals: no pipe");
    }
    signal_fn_ = std::move(fn);
    Tcl_CreateFileHandler(
        signal_pipe[0], TCL_READABLE,
        [](ClientData data, int) {
            auto* app = static_cast<TkApp*>(data);
            unsigned char bytes[16];
            ssize_t n;
            // Reads until the pipe is empty; being non-blocking, it then returns -1 instead of
            // waiting. Signals that arrived in a burst are handed on one by one, in order.
            while ((n = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (app->signal_fn_) app->signal_fn_(bytes[i]);
                }
            }
        },
        this);
    for (int sig : signals) {
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        // System calls that the signal interrupts are resumed where the system allows it, instead
        // of failing with EINTR.
        action.sa_flags = SA_RESTART;
        struct sigaction former {};
        // A signal that cannot be caught, such as SIGKILL, is passed over.
        if (::sigaction(sig, &action, &former) != 0) continue;
        // Only the first former action is kept. On a second call for the same signal the former
        // action is note_signal itself, and restoring that would undo nothing.
        const bool known = std::any_of(former_signal_actions_.begin(), former_signal_actions_.end(),
                                       [sig](const auto& f) { return f.first == sig; });
        if (!known) former_signal_actions_.emplace_back(sig, former);
    }
}

// For the way out: the watched signals no longer interrupt the shutdown. The flag stops the
// destructor from restoring the former actions, which could let a late signal end the process.
void TkApp::ignore_signals() {
    signals_ignored_ = true;
    for (const auto& [sig, former] : former_signal_actions_) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(sig, &ignore, nullptr);
    }
}

namespace {

std::function<void()>& display_lost_fn() {
    static auto* fn = new std::function<void()>();  // never destroyed: read at the very end
    return *fn;
}

extern "C" int on_x_io_error(Display* /*display*/) {
    // If the callback touches the display, Xlib calls this handler again from inside it; the
    // second entry skips the callback and goes straight to the exit.
    static bool running = false;  // the handler's own work may meet the broken display again
    if (!running) {
        running = true;
        std::cerr << "Tolvane-U: the connection to the display was lost" << std::endl;
        try {
            if (display_lost_fn()) display_lost_fn()();
        } catch (...) {
            // Ending is all that is left to do.
        }
    }
    // _Exit flushes nothing and runs no destructors, so buffered output is written out here. The
    // handler must not return: Xlib would then end the process in its own way.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

// The handler belongs to the whole process, not to this TkApp, and a later call replaces the
// earlier callback.
void TkApp::on_display_lost(std::function<void()> fn) {
    display_lost_fn() = std::move(fn);
    XSetIOErrorHandler(on_x_io_error);
}

// Must run on the UI thread: event queues and file handlers belong to the thread that made them.
TkApp::~TkApp() {
    if (interp_ == nullptr) return;
    if (!signals_ignored_) {
        // Put back before the file handler goes, so that no signal is written to a pipe that
        // nobody reads.
        for (const auto& [sig, former] : former_signal_actions_) ::sigaction(sig, &former, nullptr);
    }
    if (!former_signal_actions_.empty()) Tcl_DeleteFileHandler(signal_pipe[0]);
    {
        // After this block post() refuses, so the queue can gain no more events of ours and the
        // sweep below leaves none behind.
        std::lock_guard<std::mutex> lock(post_state_->mutex);
        post_state_->alive = false;
        post_state_->app = nullptr;
    }
    Tcl_DeleteEvents(drop_posted_event, post_state_.get());
    for (const auto& [id, command] : afters_) try_call({"after", "cancel", id});
    afters_.clear();
    // Done while the interpreter still works, so that the DestroyNotify handlers can delete the
    // commands tied to windows.
    if (window_exists(".")) try_call({"destroy", "."});
    Tcl_FreeEncoding(static_cast<Tcl_Encoding>(utf8_));
    // Deletes the remaining commands too, and with them their closures through delete_command_box.
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
}

void TkApp::finalize_process() { Tcl_Finalize(); }

// "." and "a" give ".a", ".a" and "b" give ".a.b"; the general rule would make "..a" of the first.
std::string TkApp::child_path(const std::string& parent, const std::string& name) {
    if (parent == ".") return "." + name;
    return parent + "." + name;
}

// The object comes back with no reference held: the caller must take one or hand it to something
// that does, as the list does with its items.
Tcl_Obj* TkApp::to_obj(const Word& word) {
    if (word.is_list()) {
        std::vector<Tcl_Obj*> items;
        items.reserve(word.items().size());
        for (const Word& item : word.items()) items.push_back(to_obj(item));
        return Tcl_NewListObj(static_cast<int>(items.size()), items.data());
    }
    const std::string& text = word.text();
    Tcl_DString ds;
    // Goes through the encoding because Tcl's internal form is not quite UTF-8: a zero byte, for
    // one, is stored as C0 80. The explicit length lets text with zero bytes through whole.
    Tcl_ExternalToUtfDString(static_cast<Tcl_Encoding>(utf8_), text.data(),
                             static_cast<int>(text.size()), &ds);
    Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
    Tcl_DStringFree(&ds);
    return obj;
}

std::string TkApp::from_obj(Tcl_Obj* obj) {
    int length = 0;
    const char* text = Tcl_GetStringFromObj(obj, &length);
    Tcl_DString ds;
    Tcl_UtfToExternalDString(static_cast<Tcl_Encoding>(utf8_), text, length, &ds);
    std::string result(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
    Tcl_DStringFree(&ds);
    return repair_surrogates(std::move(result));
}

// The words go to Tcl already separated, so spaces, "$" and brackets in them are plain data and
// need no quoting. The command runs at global level even when called from inside a Tcl procedure.
CallResult TkApp::eval(const std::vector<Word>& words) {
    if (words.empty()) return {false, "empty command"};
    std::vector<Tcl_Obj*> objs;
    objs.reserve(words.size());
    for (const Word& w : words) {
        Tcl_Obj* obj = to_obj(w);
        // Our own references keep the words alive while the command runs, whatever it does with
        // them.
        Tcl_IncrRefCount(obj);
        objs.push_back(obj);
    }
    int rc = Tcl_EvalObjv(interp_, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    // The result is copied before it is reset; the reset keeps it from leaking into whatever looks
    // at the interpreter next.
    CallResult result{rc == TCL_OK, from_obj(Tcl_GetObjResult(interp_))};
    Tcl_ResetResult(interp_);
    for (Tcl_Obj* obj : objs) Tcl_DecrRefCount(obj);
    return result;
}

std::string TkApp::call(std::initializer_list<Word> words) {
    return call(std::vector<Word>(words));
}

// Same evaluation as try_call, but a Tcl error is thrown, prefixed with the command's first word.
std::string TkApp::call(const std::vector<Word>& words) {
    CallResult r = eval(words);
    if (!r.ok) {
        std::string head = words.empty() ? std::string() : words.front().text();
        throw TkError(head + ": " + r.value);
    }
    return r.value;
}

CallResult TkApp::try_call(std::initializer_list<Word> words) {
    return eval(std::vector<Word>(words));
}

CallResult TkApp::try_call(const std::vector<Word>& words) { return eval(words); }

std::vector<std::string> TkApp::call_list(std::initializer_list<Word> words) {
    return split_list(call(words));
}

// Follows Tcl's list rules: "a {b c}" gives "a" and "b c". Text that is no list, such as one with
// an unclosed brace, throws.
std::vector<std::string> TkApp::split_list(const std::string& list) {
    Tcl_Obj* obj = to_obj(Word(list));
    Tcl_IncrRefCount(obj);
    int count = 0;
    Tcl_Obj** items = nullptr;
    std::vector<std::string> result;
    if (Tcl_ListObjGetElements(interp_, obj, &count, &items) != TCL_OK) {
        std::string message = from_obj(Tcl_GetObjResult(interp_));
        Tcl_ResetResult(interp_);
        Tcl_DecrRefCount(obj);
        throw TkError("not a list: " + message);
    }
    result.reserve(static_cast<std::size_t>(count));
    // The items belong to obj, so they are copied out before its reference is released.
    for (int i = 0; i < count; ++i) result.push_back(from_obj(items[i]));
    Tcl_DecrRefCount(obj);
    return result;
}

// Numbers are never used again, so deleting an old name late cannot hit a newer command.
std::string TkApp::new_command_name() { return "::tolvane::cb" + std::to_string(++next_command_); }

// The box belongs to Tcl from here on and is freed when the command is deleted or replaced by
// another of the same name.
void TkApp::define_command(const std::string& name, std::function<std::string(const Args&)> fn) {
    auto* box = new CommandBox{std::make_shared<CommandFn>(std::move(fn)), this};
    Tcl_CreateObjCommand(interp_, name.c_str(), Impl::trampoline, box, delete_command_box);
}

// Harmless for a name that is already gone, which happens when a window's end and an explicit
// deletion both reach the same command.
void TkApp::delete_command(const std::string& name) {
    if (interp_ != nullptr && !Tcl_InterpDeleted(interp_)) Tcl_DeleteCommand(interp_, name.c_str());
}

void TkApp::tie_to_window(const std::string& owner, const std::string& command) {
    Tk_Window main = Tk_MainWindow(interp_);
    Tk_Window window = main == nullptr ? nullptr : Tk_NameToWindow(interp_, owner.c_str(), main);
    if (window == nullptr) {
        Tcl_ResetResult(interp_);
        // Nobody would ever delete the command without its window, so it goes before the throw.
        delete_command(command);
        throw TkError("no window " + owner + " to own " + command);
    }
    Tk_CreateEventHandler(window, StructureNotifyMask, on_structure_event,
                          new TieRecord{interp_, command});
}

// The returned name can be given to Tk as a callback. With an owner the command dies with that
// window; with an empty owner it lives until delete_command or the end of the interpreter.
std::string TkApp::command_args(const std::string& owner,
                                std::function<std::string(const Args&)> fn) {
    std::string name = new_command_name();
    define_command(name, std::move(fn));
    if (!owner.empty()) tie_to_window(owner, name);
    return name;
}

std::string TkApp::command_args(std::function<std::string(const Args&)> fn) {
    return command_args(std::string(), std::move(fn));
}

// For callbacks that need no arguments: whatever Tk appends is dropped.
std::string TkApp::command(const std::string& owner, std::function<void()> fn) {
    return command_args(owner, [fn = std::move(fn)](const Args&) {
        fn();
        return std::string();
    });
}

std::string TkApp::command(std::function<void()> fn) {
    return command(std::string(), std::move(fn));
}

std::string TkApp::after(int ms, std::function<void()> fn) {
    std::string name = new_command_name();
    // The closure needs the timer's id, which Tcl gives only after the command exists. The shared
    // string is filled below, in time because the timer cannot fire before the event loop turns.
    auto id = std::make_shared<std::string>();
    define_command(name, [this, name, id, fn = std::move(fn)](const Args&) {
        // The timer is forgotten before fn runs, so fn may cancel its own id without effect or
        // start a new timer.
        afters_.erase(*id);
        delete_command(name);  // the running closure stays alive until it returns
        fn();
        return std::string();
    });
    *id = call({"after", ms < 0 ? 0 : ms, Word::list({name})});
    afters_[*id] = name;
    return *id;
}

// An id that is unknown, already fired or already cancelled does nothing, so callers may cancel
// without checking.
void TkApp::cancel_after(const std::string& id) {
    auto it = afters_.find(id);
    if (it == afters_.end()) return;
    try_call({"after", "cancel", id});
    delete_command(it->second);
    afters_.erase(it);
}

void TkApp::set_var(const std::string& name, const std::string& value) {
    Tcl_Obj* obj = to_obj(Word(value));
    // With a reference of our own, the release below frees the value if the variable did not take
    // it.
    Tcl_IncrRefCount(obj);
    Tcl_Obj* set = Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, obj, TCL_GLOBAL_ONLY);
    Tcl_DecrRefCount(obj);
    if (set == nullptr) {
        std::string message = from_obj(Tcl_GetObjResult(interp_));
        Tcl_ResetResult(interp_);
        throw TkError("cannot set " + name + ": " + message);
    }
}

std::string TkApp::get_var(const std::string& name) {
    Tcl_Obj* obj = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
    // A variable that does not exist reads the same as an empty one.
    if (obj == nullptr) return std::string();
    return from_obj(obj);
}

// Ends when a script calls exit or when the last main window is closed, whichever comes first;
// both are checked between events.
void TkApp::run() {
    while (!quit_requested_ && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

// False when nothing was handled, as when dont_wait is set and no event is ready.
bool TkApp::do_one_event(bool dont_wait) {
    return Tcl_DoOneEvent(TCL_ALL_EVENTS | (dont_wait ? TCL_DONT_WAIT : 0)) != 0;
}

// Handles pending events of every kind, so callbacks, timers and posted closures can run inside
// this call; update_idletasks keeps to redrawing and other idle work.
void TkApp::update() { try_call({"update"}); }

void TkApp::update_idletasks() { try_call({"update", "idletasks"}); }

// Once the main window is destroyed winfo itself fails, which also counts as no window.
bool TkApp::window_exists(const std::string& path) {
    CallResult r = try_call({"winfo", "exists", path});
    return r.ok && r.value == "1";
}

void TkApp::set_main_window_class(const std::string& name) {
    Tk_Window main = Tk_MainWindow(interp_);
    if (main != nullptr) Tk_SetClass(main, name.c_str());
}

std::string TkApp::message_box(const std::vector<Word>& options) {
    return run_dialog(*this, "tk_messageBox", options);
}

namespace {

std::vector<Word> box_options(TkApp& tk, const char* type, const char* icon,
                              const std::string& title, const std::string& message,
                              const std::string& parent) {
    std::vector<Word> options{"-type", type, "-icon", icon, "-title", title, "-message", message};
    // Tk refuses a dialog whose parent does not exist, so a parent that has been closed is left
    // out and the dialog still appears.
    if (!parent.empty() && tk.window_exists(parent)) {
        options.emplace_back("-parent");
        options.emplace_back(parent);
    }
    return options;
}

}  // namespace

bool TkApp::ask_yes_no(const std::string& title, const std::string& message,
                       const std::string& parent) {
    // A dialog that fails answers "", which counts as no.
    return message_box(box_options(*this, "yesno", "question", title, message, parent)) == "yes";
}

void TkApp::show_info(const std::string& title, const std::string& message,
                      const std::string& parent) {
    message_box(box_options(*this, "ok", "info", title, message, parent));
}

void TkApp::show_warning(const std::string& title, const std::string& message,
                         const std::string& parent) {
    message_box(box_options(*this, "ok", "warning", title, message, parent));
}

void TkApp::show_error(const std::string& title, const std::string& message,
                       const std::string& parent) {
    message_box(box_options(*this, "ok", "error", title, message, parent));
}

// The answer is "" both when the user cancels and when the dialog fails.
std::string TkApp::get_save_file(const std::vector<Word>& options) {
    return run_dialog(*this, "tk_getSaveFile", options);
}

void TkApp::clipboard_set(const std::string& text) {
    call({"clipboard", "clear", "-displayof", "."});
    // Appending adds to what is there, hence the clear first. The "--" keeps a text that begins
    // with "-" from being read as an option.
    call({"clipboard", "append", "-displayof", ".", "--", text});
}

std::string TkApp::clipboard_get() {
    // Tk raises an error when the clipboard is empty or holds no text; that reads as "".
    CallResult r = try_call({"clipboard", "get", "-displayof", "."});
    return r.ok ? r.value : std::string();
}

bool TkApp::open_external(const std::string& target) {
    // An empty target makes the command throw, which arrives here as a failed call and so as
    // false.
    CallResult r = try_call({"::tolvane::open_external", target});
    return r.ok && (r.value == "1" || r.value == "true" || r.value == "yes");
}

// The part of the screen that panels leave free, in pixels. Without a usable answer from the
// desktop it is the whole screen, and without a main window a default Area.
TkApp::Area TkApp::work_area() {
    Area screen;
    Tk_Window main = interp_ == nullptr ? nullptr : Tk_MainWindow(interp_);
    if (main == nullptr) return screen;
    Display* display = Tk_Display(main);
    const int number = Tk_ScreenNumber(main);
    screen.width = DisplayWidth(display, number);
    screen.height = DisplayHeight(display, number);

    // Desktops publish one rectangle per virtual desktop on the root window.
    auto cardinals = [display, number](const char* name, std::vector<long>& out) {
        // Asks for an existing atom only: None means that no program has ever named this property,
        // so there is nothing to read.
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None) return;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units: 1024 of them hold 256 rectangles of four values.
        const int rc = XGetWindowProperty(display, RootWindow(display, number), atom, 0, 1024,
                                          False, XA_CARDINAL, &type, &format, &count, &left, &data);
        if (rc == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
            // Format 32 comes as an array of long, whatever the size of long.
            const long* values = reinterpret_cast<const long*>(data);
            // Copied because Xlib owns the buffer, which is freed just below whether or not its
            // type was right.
            out.assign(values, values + count);
        }
        if (data != nullptr) XFree(data);
    };
    std::vector<long> areas;
    std::vector<long> current;
    cardinals("_NET_WORKAREA", areas);
    cardinals("_NET_CURRENT_DESKTOP", current);
    std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    // Desktop 2 needs 12 values. Some desktops publish a single rectangle for all, and then the
    // first one serves.
    if (areas.size() < 4 * (desktop + 1)) desktop = 0;
    if (areas.size() < 4) return screen;
    const long* a = &areas[4 * desktop];
    // Only the part that lies on the screen.
    const long x0 = std::max(0L, a[0]);
    const long y0 = std::max(0L, a[1]);
    // The rectangle is position and size, turned into edges for clipping. On a 1920x1080 screen
    // with a 40-pixel top panel, 0 40 1920 1040 gives edges 0, 40, 1920 and 1080, and so comes
    // back unchanged.
    const long x1 = std::min<long>(screen.width, a[0] + a[2]);
    const long y1 = std::min<long>(screen.height, a[1] + a[3]);
    if (x1 - x0 < 100 || y1 - y0 < 100) return screen;  // nonsense: use the whole screen
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

void TkApp::set_dialog_language(const std::string& code) {
    // Tk's dialogs take their texts from msgcat, which otherwise follows the system locale.
    CallResult r = try_call({"::msgcat::mclocale", code});
    if (!r.ok) std::cerr << "Tolvane-U: dialog language not set: " << r.value << std::endl;
}

}  // namespace tolvane
