#pragma once

// The spoken game. GameSpeech turns what happens in a game into sentences in the game's
// language; a Speaker says them. DispatcherSpeaker hands them to the desktop's speech service
// (speech-dispatcher, through libspeechd), so that the player's own voice, rate and
// screen-reader settings apply. It talks to the service on a thread of its own: the window
// never waits for the service, even while it starts, hangs or is missing. No Tk here.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Says `text` in the language `lang` ("fr", "en", ...). Returns at once.
    virtual void say(const std::string& text, const std::string& lang) = 0;
};

// speech-dispatcher. The connection is made on the speaker's thread as soon as it is built;
// `on_state` is told from that thread, once, whether the service answered and, if not, why
// (the service is not installed, not running, or refused the connection). Without a service
// every sentence is dropped. `on_thread_end` runs last on that thread (the window frees Tcl's
// per-thread cache there). See docs/threads.md.
class DispatcherSpeaker : public Speaker {
public:
    using StateFn = std::function<void(bool available, const std::string& why)>;
    DispatcherSpeaker(StateFn on_state, std::function<void()> on_thread_end = {});
    // Tells the thread to close the connection and end; does not wait for it.
    ~DispatcherSpeaker() override;
    DispatcherSpeaker(const DispatcherSpeaker&) = delete;
    DispatcherSpeaker& operator=(const DispatcherSpeaker&) = delete;

    void say(const std::string& text, const std::string& lang) override;

    // Sentences waiting for the thread beyond this many are dropped, oldest first: a service
    // that has stopped answering must not make the game's memory grow.
    static constexpr std::size_t MAX_WAITING = 32;

    // What the thread shares with the speaker; it outlives the speaker while the thread runs.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<std::string, std::string>> waiting;  // text, language
        bool stopping = false;
        bool failed = false;
    };

private:
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// What a number of the board is, for the sentence that names it.
enum class NumberState { free, playable, played };

// The sentences of a game, said through `speaker` while `enabled`. UI thread only.
class GameSpeech {
public:
    explicit GameSpeech(std::shared_ptr<Speaker> speaker = nullptr);

    bool enabled() const { return enabled_ && speaker_ != nullptr; }
    void set_enabled(bool on) { enabled_ = on; }
    void set_speaker(std::shared_ptr<Speaker> speaker) { speaker_ = std::move(speaker); }

    void computer_move(int move);
    void result(bool human_won);
    // The lit number; `winning` false when every move loses.
    void hint(int move, bool winning);
    // Said only when it differs from the line said last.
    void turn_line(const std::string& line);
    void focus_number(int number, NumberState state);
    void playable_numbers(const std::vector<int>& moves);

private:
    void say(const std::string& text);

    std::shared_ptr<Speaker> speaker_;
    bool enabled_ = false;
    std::string last_turn_line_;
};

// "2, 4, 6 or 8" in the current language, every number named.
std::string spoken_list(const std::vector<int>& moves);

}  // namespace tolvane
