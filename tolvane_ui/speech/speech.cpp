/*
 * Speaks game events aloud through Speech Dispatcher without making the caller wait for the
 * service. GameSpeech turns an event into a translated sentence and hands it, with the current
 * language code, to its speaker. DispatcherSpeaker queues the pair in state shared under a mutex,
 * and a detached thread takes the pairs out in order and makes the libspeechd calls.
 */
#include "speech.hpp"

#include <libspeechd.h>

#include <cstdlib>
#include <thread>

#include "i18n.hpp"

namespace tolvane {

namespace {

// The speaker's thread: connects, then says what it is given until told to stop.
void speak_loop(const std::shared_ptr<DispatcherSpeaker::Shared>& shared,
                const DispatcherSpeaker::StateFn& on_state) {
    char* error = nullptr;
    // The address comes from SPEECHD_ADDRESS or the user's default socket; a desktop that has
    // the service but has not started it yet gets it started.
    SPDConnection* connection =
        spd_open2("tolvane-u", "game", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (connection == nullptr) {
        const std::string why = error != nullptr ? error : "no answer";
        std::free(error);
        {
            // Flag and queue change under one lock, so say() cannot slip a text in after the clear
            // that nobody would take out.
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->failed = true;
            shared->waiting.clear();
        }
        if (on_state) on_state(false, why);
        return;
    }
    std::free(error);
    if (on_state) on_state(true, std::string());
    // Language last requested on this connection; the service is told again only when a text comes
    // with a different one.
    std::string language;
    for (;;) {
        std::pair<std::string, std::string> next;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->waiting.empty(); });
            // Stopping is tested before the queue, so texts still waiting at that moment are
            // dropped unspoken.
            if (shared->stopping) break;
            next = std::move(shared->waiting.front());
            shared->waiting.pop_front();
        }
        // Outside the lock: the service may take its time.
        if (next.second != language) {
            spd_set_language(connection, next.second.c_str());
            language = next.second;
        }
        spd_say(connection, SPD_TEXT, next.first.c_str());
    }
    spd_close(connection);
}

}  // namespace

DispatcherSpeaker::DispatcherSpeaker(StateFn on_state, std::function<void()> on_thread_end) {
    // Detached: a service that hangs must not hold the window's closing up. The thread keeps
    // what it shares alive itself.
    std::thread([shared = shared_, on_state = std::move(on_state),
                 on_thread_end = std::move(on_thread_end)] {
        speak_loop(shared, on_state);
        // Reached after a failed connection as well as after a normal stop, on the speaker's
        // thread.
        if (on_thread_end) on_thread_end();
    }).detach();
}

// Does not join: both callbacks may still run after this returns, so what they capture must
// outlive the speaker.
DispatcherSpeaker::~DispatcherSpeaker() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Set under the mutex so that the thread cannot miss the wake-up between testing its
        // condition and going to sleep.
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
}

void DispatcherSpeaker::say(const std::string& text, const std::string& lang) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->failed) return;
        // The language travels with the text, so a later change leaves queued texts as they were.
        // Beyond MAX_WAITING the oldest go first, which keeps speech close to the current
        // position.
        shared_->waiting.emplace_back(text, lang);
        while (shared_->waiting.size() > MAX_WAITING) shared_->waiting.pop_front();
    }
    shared_->wake.notify_one();
}

std::string spoken_list(const std::vector<int>& moves) {
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // The last number is joined by the translated word, the others by commas: {3, 5, 8} gives
        // "3, 5", that word, then "8"; a single move stands alone.
        if (i > 0) text += i + 1 == moves.size() ? " " + T("review.or") + " " : ", ";
        text += std::to_string(moves[i]);
    }
    return text;
}

GameSpeech::GameSpeech(std::shared_ptr<Speaker> speaker) : speaker_(std::move(speaker)) {}

void GameSpeech::say(const std::string& text) {
    if (enabled() && !text.empty()) speaker_->say(text, i18n().current_lang);
}

void GameSpeech::computer_move(int move) {
    say(fill_slots(T("speech.computer_move"), {{"n", std::to_string(move)}}));
}

void GameSpeech::result(bool human_won) { say(T(human_won ? "speech.won" : "speech.lost")); }

void GameSpeech::hint(int move, bool winning) {
    say(fill_slots(T(winning ? "speech.hint" : "speech.hint_all_lose"), {{"n", std::to_string(move)}}));
}

void GameSpeech::turn_line(const std::string& line) {
    if (line == last_turn_line_) return;
    // Remembered even when say() then stays silent, so turning speech on later does not read out
    // an unchanged line.
    last_turn_line_ = line;
    say(line);
}

void GameSpeech::focus_number(int number, NumberState state) {
    const char* key = state == NumberState::played     ? "speech.number_played"
                      : state == NumberState::playable ? "speech.number_playable"
                                                       : "speech.number";
    say(fill_slots(T(key), {{"n", std::to_string(number)}}));
}

void GameSpeech::playable_numbers(const std::vector<int>& moves) {
    if (moves.empty()) {
        say(T("speech.none_playable"));
        return;
    }
    say(fill_slots(T("speech.playable"), {{"moves", spoken_list(moves)}}));
}

}  // namespace tolvane
