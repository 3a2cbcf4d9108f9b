// The export dialog: a player name, the save-file dialog, and the controller writing the file.

#include <filesystem>
#include <string_view>

#include "i18n.hpp"
#include "side_windows.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

constexpr const char* DEFAULT_EXPORT_NAME = "Joueur";


struct ExportDialog {
    TkApp* tk = nullptr;
    std::shared_ptr<TolvaneGame> game;
    std::string window;
    std::string name_var;  // Tcl variable of the name field
    std::string review_var;  // Tcl variable of the review check box
    std::shared_ptr<std::vector<std::string>> open_dialogs;
    bool busy = false;  // inside the save-file dialog or a message box
    bool closed = false;

    void close() {
        if (closed) return;
        closed = true;
        tk->try_call({"destroy", window});
        tk->try_call({"unset", "-nocomplain", name_var});
        tk->try_call({"unset", "-nocomplain", review_var});
        std::erase(*open_dialogs, window);
        // An older dialog still open stays modal.
        if (!open_dialogs->empty()) tk->try_call({"grab", "set", open_dialogs->back()});
    }

    void do_export() {
        // The dialogs below run nested event loops; a second Return meanwhile is ignored.
        if (busy || closed) return;
        busy = true;
        const std::string name = export_player_name(tk->get_var(name_var));
        const std::string chosen = tk->get_save_file(
            {"-parent", window, "-defaultextension", ".txt", "-filetypes",
             Word::list({Word::list({"Text files", "*.txt"}), Word::list({"All files", "*.*"})}),
             "-initialfile", export_initial_file(std::time(nullptr))});
        if (chosen.empty() || closed) {
            busy = false;
            return;
        }
        // The chosen text is a file name and nothing else.
        const bool with_review = tk->get_var(review_var) == "1";
        switch (game->write_export(std::filesystem::path(chosen), name, with_review)) {
            case ExportResult::WRITTEN:
                tk->show_info(T("export.success_title"), T("export.success"), window);
                close();
                break;
            case ExportResult::NOT_A_FILE:
                tk->show_error(T("export.error_title"), T("export.not_a_file"), window);
                break;
            case ExportResult::FAILED:
                tk->show_error(T("export.error_title"), T("export.error"), window);
                break;
        }
        busy = false;
    }
};

// Grabs as soon as the dialog can take the grab (an unmapped window cannot).
void grab_when_mapped(TkApp& tk, const std::string& window) {
    if (tk.try_call({"grab", "set", window}).ok) return;
    tk.call({"bind", window, "<Map>", Word::list({tk.command(window, [&tk, window] {
                 tk.try_call({"grab", "set", window});
             })})});
}

// White space beyond ASCII, in UTF-8: a name pasted with no-break or ideographic spaces around
// it is trimmed like one with plain spaces.
constexpr std::string_view WIDE_BLANKS[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                            "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                            "\u2029", "\u202F", "\u205F", "\u3000"};

// Byte length of the white-space character at the start (or the end) of `text`; 0 for none.
std::size_t blank_at(std::string_view text, bool at_end) {
    if (text.empty()) return 0;
    const char c = at_end ? text.back() : text.front();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (std::string_view blank : WIDE_BLANKS) {
        if (at_end ? text.ends_with(blank) : text.starts_with(blank)) return blank.size();
    }
    return 0;
}

}  // namespace

std::string export_player_name(const std::string& field_text) {
    std::string_view name = field_text;
    while (const std::size_t n = blank_at(name, false)) name.remove_prefix(n);
    while (const std::size_t n = blank_at(name, true)) name.remove_suffix(n);
    return name.empty() ? std::string(DEFAULT_EXPORT_NAME) : std::string(name);
}

std::string export_initial_file(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
    return "tolvane_" + std::string(buf, n) + ".txt";
}

void SideWindows::open_export_dialog() {
    TkApp& root = tk();
    auto dialog = std::make_shared<ExportDialog>();
    dialog->tk = &root;
    dialog->game = game_;
    const int serial = ++export_dialogs_;
    dialog->window = ".export" + std::to_string(serial);
    dialog->name_var = "::tolvane::export_name" + std::to_string(serial);
    dialog->review_var = "::tolvane::export_review" + std::to_string(serial);
    dialog->open_dialogs = open_export_dialogs_;
    open_export_dialogs_->push_back(dialog->window);

    const std::string& w = dialog->window;
    const std::string frame = w + ".frame";
    const std::string label = frame + ".label";
    const std::string entry = frame + ".entry";
    const std::string buttons = frame + ".buttons";
    const std::string cancel = buttons + ".cancel";
    const std::string ok = buttons + ".export";

    root.set_var(dialog->name_var, host_.player_name());
    root.set_var(dialog->review_var, "0");

    root.call({"toplevel", w, "-background", style::DARK});
    root.call({"wm", "title", w, T("export.title")});
    // As large as its texts ask, and no smaller than it always was.
    const int scale = host_.screen_scale();
    root.call({"wm", "minsize", w, 380 * scale, 185 * scale});
    root.call({"wm", "resizable", w, 0, 0});
    root.call({"wm", "transient", w, "."});
    root.call({"wm", "protocol", w, "WM_DELETE_WINDOW",
               Word::list({root.command(w, [dialog] { dialog->close(); })})});

    root.call({"ttk::frame", frame, "-style", "Game.TFrame", "-padding", 20 * scale});
    root.call({"pack", frame, "-fill", "both", "-expand", 1});
    root.call({"ttk::label", label, "-text", T_line("export.player_name"), "-style", "Title.TLabel"});
    root.call({"pack", label, "-pady", Word::list({0, 10})});
    root.call({"ttk::entry", entry, "-textvariable", dialog->name_var, "-width", 35, "-font",
               style::font(style::TEXT_FONT)});
    root.call({"pack", entry, "-pady", Word::list({0, 12 * scale})});
    root.call({"ttk::frame", buttons, "-style", "Game.TFrame"});
    root.call({"pack", buttons});

    const std::string do_export = root.command(w, [dialog] { dialog->do_export(); });
    const std::string do_cancel = root.command(w, [dialog] { dialog->close(); });
    struct Button {
        std::string path;
        const char* key;
        Word font;
        const char* background;
        std::string command;
    };
    for (const Button& b :
         {Button{cancel, "button.cancel", style::font(style::BUTTON_FONT), style::RED, do_cancel},
          Button{ok, "button.export", style::font(style::DEFAULT_BUTTON_FONT), style::GREEN,
                 do_export}}) {
        root.call({"button",      b.path,  "-text",       T_line(b.key),
                   "-font",       b.font,  "-background", b.background,
                   "-foreground", "white", "-padx",       20,
                   "-pady",       8,       "-relief",     "raised",
                   "-cursor",     "hand2", "-command",    Word::list({b.command})});
        root.call({"pack", b.path, "-side", "left", "-padx", 5});
    }
    root.call({"bind", entry, "<Return>", Word::list({do_export})});
    // The review goes into the file only when asked for: a plain export stays as it was.
    const std::string review = frame + ".review";
    root.call({"ttk::checkbutton", review, "-text", T_line("export.with_review"), "-variable",
               dialog->review_var, "-onvalue", 1, "-offvalue", 0});
    root.call({"pack", review, "-before", buttons, "-anchor", "w", "-pady",
               Word::list({0, 15 * scale})});

    grab_when_mapped(root, w);
    root.call({"focus", entry});
}

}  // namespace tolvane
