// The main window on the keyboard: the number typed on the keyboard, Return on the focused
// button, the Alt shortcuts. Its place on the screen: main_window_fit.cpp.

#include "i18n.hpp"
#include "main_window.hpp"
#include "main_window_keys.hpp"

namespace tolvane {

namespace {

struct Shortcut {
    const char* key;    // the letter's text key
    const char* label;  // the button's text key
    const std::string TolvaneUI::*button;
};

}  // namespace

void TolvaneUI::_install_keys() {
    // Return and the keypad's Enter press the focused button, in every window of the program.
    for (const char* sequence : {"<KeyPress-Return>", "<KeyPress-KP_Enter>"}) {
        root.call({"bind", "all", sequence,
                   // Tied to the main frame and to this object: a binding on "all" stays.
                   Word::list({root.command_args(
                                   main_frame,
                                   [this, token = std::weak_ptr<int>(alive_)](const Args& args) {
                                       if (!token.lock()) return std::string();
                                       if (args.size() == 2) _on_return(args[0], args[1]);
                                       return std::string();
                                   }),
                               "%W", sequence})});
    }
    // Digits, on the main row and on the keypad, type a number to play.
    const std::string digit = root.command_args(main_frame, [this](const Args& args) {
        if (args.size() == 2) _on_digit(args[0], to_int(args[1], -1));
        return std::string();
    });
    for (int d = 0; d <= 9; ++d) {
        for (const std::string& key : {std::to_string(d), "KP_" + std::to_string(d)}) {
            root.call({"bind", ".", "<KeyPress-" + key + ">", Word::list({digit, "%W", d})});
        }
    }
    root.call({"bind", ".", "<KeyPress-Escape>",
               Word::list({root.command(main_frame, [this] { _on_mode_key(ModeKey::escape); })})});
    for (const auto& [mode_key, name] : {std::pair{ModeKey::left, "Left"}, {ModeKey::right, "Right"},
                                         {ModeKey::home, "Home"}, {ModeKey::end, "End"}}) {
        const ModeKey key = mode_key;  // clang before 16 cannot capture a structured binding
        root.call({"bind", ".", std::string("<KeyPress-") + name + ">",
                   Word::list({root.command(main_frame, [this, key] { _on_mode_key(key); })})});
    }
    _apply_shortcuts();
}

void TolvaneUI::_apply_shortcuts() {
    static const Shortcut shortcuts[] = {
        {"shortcut.new_game", "button.new_game", &TolvaneUI::new_game_button},
        {"shortcut.resign", "button.resign", &TolvaneUI::resign_button},
        {"shortcut.history", "button.history", &TolvaneUI::history_button},
        {"shortcut.hint", "button.hint", &TolvaneUI::hint_button},
        {"shortcut.take_back", "button.take_back", &TolvaneUI::take_back_button},
        {"shortcut.review", "button.review", &TolvaneUI::review_button},
        {"shortcut.analysis", "button.analysis", &TolvaneUI::analysis_button},
        {"shortcut.learn", "button.learn", &TolvaneUI::learn_button},
        {"shortcut.plan", "button.plan", &TolvaneUI::plan_button}};
    for (const std::string& sequence : shortcut_sequences_) root.call({"bind", ".", sequence, ""});
    shortcut_sequences_.clear();
    for (const Shortcut& s : shortcuts) {
        const std::string& button = this->*s.button;
        _bind_shortcut(button, T_line(s.label), T(s.key), shortcut_sequences_);
    }
}

void TolvaneUI::_bind_shortcut(const std::string& button, const std::string& label,
                               const std::string& letter, std::vector<std::string>& sequences) {
    root.call({button, "configure", "-underline", underline_index(label, letter)});
    if (underline_index(letter, letter) != 0) return;  // not one ASCII letter
    // A disabled button ignores invoke, as it ignores a click.
    const std::string press = root.command(button, [this, button] {
        if (root.window_exists(button)) root.call({button, "invoke"});
    });
    std::string lower = letter;
    std::string upper = letter;
    lower[0] = static_cast<char>(lower[0] | 0x20);
    upper[0] = static_cast<char>(upper[0] & ~0x20);
    for (const std::string& key : {lower, upper}) {
        const std::string sequence = "<Alt-KeyPress-" + key + ">";
        root.call({"bind", ".", sequence, Word::list({press})});
        sequences.push_back(sequence);
    }
}

std::string TolvaneUI::turn_line_text(const std::string& turn) {
    const std::string typed = typed_number.text(TypedNumber::Clock::now());
    if (typed.empty()) return turn;
    // U+2328 keyboard.
    return turn + "   \u2328 " + typed;
}

void TolvaneUI::_on_digit(const std::string& widget, int digit) {
    if (digit < 0) return;
    // Digits typed into a field belong to it.
    if (root.window_exists(widget)) {
        const std::string cls = root.call({"winfo", "class", widget});
        if (cls == "TEntry" || cls == "TCombobox" || cls == "Entry") return;
    }
    bool human_to_move = false;
    {
        auto f = game->locked();
        human_to_move =
            f->game_in_progress && f->state && f->state->current_player() == Player::HUMAN;
    }
    if (mode_) human_to_move = !mode_->picture().pressable.empty();
    if (!human_to_move) {
        _clear_typed_number();
        return;
    }
    typed_number.add(digit, TypedNumber::Clock::now());
    if (!typed_timer_.empty()) root.cancel_after(typed_timer_);
    typed_timer_ = later(typed_number_pause_ms, [this] {
        typed_timer_.clear();
        _clear_typed_number();
    });
    _update_display();
}

void TolvaneUI::_clear_typed_number() {
    if (!typed_timer_.empty()) {
        root.cancel_after(typed_timer_);
        typed_timer_.clear();
    }
    const bool had = !typed_number.text(TypedNumber::Clock::now()).empty();
    typed_number.clear();
    if (had) _update_display();
}

bool TolvaneUI::_play_typed_number() {
    const std::optional<int> k = typed_number.take(TypedNumber::Clock::now());
    if (!typed_timer_.empty()) {
        root.cancel_after(typed_timer_);
        typed_timer_.clear();
    }
    if (!k) return false;
    if (*k >= 1 && static_cast<std::size_t>(*k) <= board.buttons.size()) {
        // As a click: a disabled button does nothing, the turn flow checks the rest.
        root.call({board.buttons[*k - 1], "invoke"});
    }
    _update_display();
    return true;
}

void TolvaneUI::_on_return(const std::string& widget, const std::string& sequence) {
    if (!root.window_exists(widget)) return;
    const std::string top = root.call({"winfo", "toplevel", widget});
    if (top == "." && _play_typed_number()) return;
    // A window that gives the key a meaning of its own (a message box's default button, the
    // export dialog's name field) keeps it.
    auto own = [this, &widget, &top](const char* key) {
        return !root.call({"bind", widget, key}).empty() ||
               (top != widget && !root.call({"bind", top, key}).empty());
    };
    if (own(sequence.c_str())) return;
    if (sequence != "<KeyPress-Return>" && own("<KeyPress-Return>")) {
        // The keypad's Enter means what Return means there.
        root.call({"event", "generate", widget, "<KeyPress-Return>"});
        return;
    }
    const std::string cls = root.call({"winfo", "class", widget});
    if (cls == "TButton" || cls == "TCheckbutton") root.call({"ttk::button::activate", widget});
}

bool TypedNumber::expired(Clock::time_point now) const {
    return digits_.empty() || now - last_ >= pause_;
}

void TypedNumber::add(int digit, Clock::time_point now) {
    if (digit < 0 || digit > 9) return;
    if (expired(now)) digits_.clear();
    if (static_cast<int>(digits_.size()) >= max_digits_) digits_.clear();
    if (digits_.empty() && digit == 0) return;
    digits_ += static_cast<char>('0' + digit);
    last_ = now;
}

std::string TypedNumber::text(Clock::time_point now) const {
    return expired(now) ? std::string() : digits_;
}

std::optional<int> TypedNumber::take(Clock::time_point now) {
    const std::string typed = text(now);
    digits_.clear();
    if (typed.empty()) return std::nullopt;
    return std::stoi(typed);
}

int underline_index(const std::string& label, const std::string& letter) {
    if (letter.size() != 1) return -1;
    const char wanted = letter[0];
    if (!((wanted >= 'a' && wanted <= 'z') || (wanted >= 'A' && wanted <= 'Z'))) return -1;
    const char lower = static_cast<char>(wanted | 0x20);
    int index = 0;
    for (unsigned char c : label) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: same character
        if ((c | 0x20) == static_cast<unsigned char>(lower) && c < 0x80) return index;
        // Tk counts a character beyond U+FFFF as two.
        index += c >= 0xF0 ? 2 : 1;
    }
    return -1;
}

}  // namespace tolvane
