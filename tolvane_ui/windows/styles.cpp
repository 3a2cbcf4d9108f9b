/*
 * Gives an interpreter the windows' dark look in three steps: the ttk theme, default colours for
 * classic Tk widgets, then a list of named ttk styles. The list is built first as plain data, with
 * its pixel sizes already scaled, and define_styles turns each entry into one configure call and,
 * if it has state-dependent options, one map call. Board button styles are generated for every
 * font size, and their tighter variants rely on ttk's inheritance by dotted name. The names are
 * therefore a contract with the code that sets a widget's style, and nothing is remembered here
 * between calls.
 */
#include "styles.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tk_layer.hpp"

namespace tolvane::style {

// An empty style is left out of the list, which then has two elements. The first character is read
// without a check, so `style` must never be null.
Word font(const FontFace& face) {
    if (*face.style == '\0') return Word::list({face.family, face.size});
    return Word::list({face.family, face.size, face.style});
}

namespace {

// Picks the weight and hands over to the overload above, chosen by its argument type. The FontFace
// only borrows the characters of `family`, which stays alive throughout the call.
Word font(const std::string& family, int size, bool bold) {
    return font(FontFace{family.c_str(), size, bold ? "bold" : ""});
}

// One ttk style: its options, and the options that depend on the widget's state.
struct TtkStyle {
    // A dotted name inherits: what Played8.TButton does not set is looked up in TButton, then in
    // the root style ".".
    std::string name;
    // Option names and values in turn, applied whatever the widget's state.
    std::vector<Word> configure;
    // Option names in turn with lists of state and value. A mapped value wins over a configured
    // one, even when the map is inherited from a parent style. Empty when no option depends on the
    // state.
    std::vector<Word> map;
};

// Returns every style as data and calls nothing on the interpreter. `scale` multiplies paddings
// and border widths; font sizes are passed on as they are.
std::vector<TtkStyle> style_table(int scale) {
    auto px = [scale](int pixels) { return pixels * scale; };
    // Horizontal padding first, then vertical: at scale 2, pad(3, 3) gives {6 6}.
    auto pad = [&px](int x, int y) { return Word::list({px(x), px(y)}); };
    // ttk takes the first state that matches, so the order inside each list matters. With
    // "disabled" ahead of "active", a disabled button under the pointer stays dark.
    auto states = [](std::initializer_list<Word> items) { return Word::list(items); };
    // The state "" in TNotebook.Tab matches any widget, so it has to come last in its list, as the
    // value for tabs that are not selected.
    std::vector<TtkStyle> table = {
        // The theme's own widgets, dark: every window and dialog starts from these.
        {".",
         {"-background", DARK, "-foreground", LIGHT, "-bordercolor", BORDER, "-darkcolor",
          BUTTON_PRESSED, "-lightcolor", BUTTON_ACTIVE, "-troughcolor", DARK, "-fieldbackground",
          FIELD, "-selectbackground", SELECTED, "-selectforeground", LIGHT, "-insertcolor", LIGHT,
          "-arrowcolor", LIGHT, "-indicatorbackground", FIELD, "-indicatorforeground", LIGHT},
         {"-background", states({"disabled", DARK, "active", BUTTON_ACTIVE}), "-foreground",
          states({"disabled", DISABLED_TEXT}), "-selectbackground",
          states({"!focus", BUTTON_ACTIVE}), "-selectforeground", states({"!focus", LIGHT})}},
        {"TButton",
         {"-background", PANEL, "-foreground", LIGHT, "-bordercolor", BORDER, "-lightcolor",
          BUTTON_ACTIVE, "-darkcolor", BUTTON_PRESSED, "-focuscolor", LIGHT},
         {"-background",
          states({"disabled", DARK, "pressed", BUTTON_PRESSED, "active", BUTTON_ACTIVE}),
          "-lightcolor", states({"disabled", DARK, "pressed", BUTTON_PRESSED}), "-darkcolor",
          states({"disabled", DARK, "pressed", BUTTON_PRESSED}), "-bordercolor",
          states({"focus", LIGHT, "alternate", LIGHT})}},
        {"TCheckbutton",
         {"-background", DARK, "-foreground", LIGHT, "-indicatorbackground", FIELD,
          "-indicatorforeground", LIGHT, "-focuscolor", LIGHT},
         {"-background", states({"active", BUTTON_ACTIVE}), "-indicatorbackground",
          states({"pressed", BUTTON_PRESSED, "disabled", DARK, "selected", SELECTED})}},
        {"TRadiobutton",
         {"-background", DARK, "-foreground", LIGHT, "-indicatorbackground", FIELD,
          "-indicatorforeground", LIGHT},
         {"-background", states({"active", BUTTON_ACTIVE}), "-indicatorbackground",
          states({"pressed", BUTTON_PRESSED, "disabled", DARK, "selected", SELECTED})}},
        {"TEntry",
         {"-fieldbackground", FIELD, "-foreground", LIGHT, "-insertcolor", LIGHT},
         {"-fieldbackground", states({"readonly", DARK, "disabled", DARK}), "-bordercolor",
          states({"focus", SELECTED})}},
        {"TCombobox",
         {"-fieldbackground", FIELD, "-foreground", LIGHT, "-background", PANEL, "-arrowcolor",
          LIGHT, "-insertcolor", LIGHT},
         {"-fieldbackground", states({"readonly", FIELD, "disabled", DARK}), "-foreground",
          states({"disabled", DISABLED_TEXT}), "-background",
          states({"active", BUTTON_ACTIVE, "pressed", BUTTON_ACTIVE}), "-bordercolor",
          states({"focus", SELECTED}), "-arrowcolor", states({"disabled", DISABLED_TEXT})}},
        {"TSpinbox",
         {"-fieldbackground", FIELD, "-foreground", LIGHT, "-background", PANEL, "-arrowcolor",
          LIGHT},
         {"-fieldbackground", states({"readonly", FIELD, "disabled", DARK})}},
        {"TScrollbar",
         {"-background", PANEL, "-troughcolor", DARK, "-arrowcolor", LIGHT, "-bordercolor",
          BORDER},
         {"-background", states({"active", BUTTON_ACTIVE, "disabled", DARK})}},
        {"TLabelframe", {"-background", DARK, "-bordercolor", PANEL, "-lightcolor", PANEL,
                          "-darkcolor", PANEL}, {}},
        {"TLabelframe.Label", {"-background", DARK, "-foreground", LIGHT}, {}},
        {"TNotebook", {"-background", DARK, "-bordercolor", PANEL}, {}},
        {"TNotebook.Tab",
         {"-background", PANEL, "-foreground", LIGHT},
         {"-background", states({"selected", DARK, "active", BUTTON_ACTIVE}), "-lightcolor",
          states({"selected", PANEL, "", BUTTON_PRESSED})}},
        {"Treeview",
         {"-background", FIELD, "-fieldbackground", FIELD, "-foreground", LIGHT},
         {"-background", states({"disabled", DARK, "selected", SELECTED}), "-foreground",
          states({"disabled", DISABLED_TEXT, "selected", LIGHT})}},
        {"Heading", {"-background", PANEL, "-foreground", LIGHT},
         {"-background", states({"active", BUTTON_ACTIVE})}},
        {"TProgressbar", {"-background", GREEN, "-troughcolor", FIELD}, {}},
        {"ComboboxPopdownFrame", {"-background", FIELD, "-bordercolor", LIGHT}, {}},
        {"Game.TFrame", {"-background", DARK}, {}},
        {"Title.TLabel",
         {"-background", DARK, "-foreground", LIGHT, "-font", font("Arial", 12, true)},
         {}},
        {"Info.TLabel",
         {"-background", DARK, "-foreground", MUTED, "-font", font("Arial", 10, false)},
         {}},
        {"Score.TLabel",
         {"-background", PANEL, "-foreground", LIGHT, "-font", font("Arial", 11, false),
          "-padding", px(10)},
         {}},
        {"History.TLabel",
         {"-background", PANEL, "-foreground", LIGHT, "-font", font("Courier", 10, false),
          "-padding", px(10)},
         {}},
    };
    // Both bounds are included: sizes 6 to 12 give seven pairs of styles. Each maps its colours
    // for "disabled" as well, because TButton's own map would otherwise turn a disabled number
    // DARK.
    for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
        const Word padding = f == 6 ? pad(2, 2) : pad(3, 3);
        TtkStyle played{"Played" + std::to_string(f) + ".TButton",
                         {"-font", font("Arial", f, false), "-padding", padding, "-background",
                          MUTED, "-foreground", DARK, "-bordercolor", MUTED, "-lightcolor", MUTED,
                          "-darkcolor", MUTED},
                         {"-background", Word::list({"disabled", MUTED}), "-foreground",
                          Word::list({"disabled", DARK}), "-relief",
                          Word::list({"disabled", "flat"}), "-padding",
                          Word::list({"disabled", padding})}};
        // The last move: a played number with a light ring.
        TtkStyle last{"LastPlayed" + std::to_string(f) + ".TButton", played.configure, played.map};
        // The copied options already hold these colours once. ttk sets repeated options in order,
        // so the later LIGHT replaces MUTED, and these must stay at the end.
        last.configure.insert(last.configure.end(), {"-bordercolor", LIGHT, "-lightcolor", LIGHT,
                                                     "-darkcolor", LIGHT, "-borderwidth", px(2)});
        // Replaces the copied map as a whole. It differs from the played one in the relief alone:
        // solid instead of flat when disabled.
        last.map = {"-background", Word::list({"disabled", MUTED}), "-foreground",
                    Word::list({"disabled", DARK}), "-relief", Word::list({"disabled", "solid"}),
                    "-padding", Word::list({"disabled", padding})};
        // Moved only now, since `last` was copied from it above.
        table.push_back(std::move(played));
        table.push_back(std::move(last));
    }
    for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
        // The colours are repeated for "active" and "pressed" because TButton maps the background
        // for those states: without them a white number would turn BUTTON_ACTIVE under the
        // pointer.
        table.push_back({"Number" + std::to_string(f) + ".TButton",
                         {"-font", font("Arial", f, true), "-padding", pad(8, 8), "-relief",
                          "flat", "-borderwidth", px(1), "-background", "white", "-foreground",
                          "black"},
                         {"-background", Word::list({"active", "white", "pressed", "white"}),
                          "-foreground", Word::list({"active", "black", "pressed", "black"}),
                          "-relief", Word::list({"!disabled", "flat"}), "-borderwidth",
                          Word::list({"!disabled", px(1)})}});
        // Shared by the playable and the hinted style, which also have the same font and border
        // width, so a button keeps its size when it changes from one to the other.
        const Word padding = f == 6 ? pad(3, 3) : f == 9 ? pad(4, 4) : pad(6, 6);
        // The light and dark edges are mapped along with the background: under the pointer the
        // whole face turns ORANGE_ACTIVE, with no rim left in the resting shade.
        table.push_back(
            {"Playable" + std::to_string(f) + ".TButton",
             {"-font", font("Arial", f, true), "-padding", padding, "-relief", "flat",
              "-borderwidth", px(3), "-background", ORANGE, "-foreground", "white",
              "-bordercolor", "white", "-lightcolor", ORANGE, "-darkcolor", ORANGE},
             {"-background", Word::list({"active", ORANGE_ACTIVE, "pressed", ORANGE_ACTIVE}),
              "-foreground", Word::list({"active", "white", "pressed", "white"}), "-relief",
              Word::list({"!disabled", "solid"}), "-borderwidth",
              Word::list({"!disabled", px(3)}), "-lightcolor",
              Word::list({"active", ORANGE_ACTIVE, "pressed", ORANGE_ACTIVE}), "-darkcolor",
              Word::list({"active", ORANGE_ACTIVE, "pressed", ORANGE_ACTIVE})}});
        // The hinted number: shaped as a playable one, in a colour of its own.
        table.push_back(
            {"Hint" + std::to_string(f) + ".TButton",
             {"-font", font("Arial", f, true), "-padding", padding, "-relief", "flat",
              "-borderwidth", px(3), "-background", GREEN, "-foreground", "white",
              "-bordercolor", "white", "-lightcolor", "white", "-darkcolor", "white"},
             {"-background", Word::list({"active", GREEN_ACTIVE, "pressed", GREEN_ACTIVE}),
              "-foreground", Word::list({"active", "white", "pressed", "white"}), "-relief",
              Word::list({"!disabled", "solid"}), "-borderwidth",
              Word::list({"!disabled", px(3)}), "-lightcolor",
              Word::list({"!disabled", "white"}), "-darkcolor",
              Word::list({"!disabled", "white"})}});
    }
    // Tighter paddings for a board that would not fit on the screen otherwise. Each inherits
    // the rest from its style; the padding is mapped too, as the parents map it. The
    // paddings keep the three kinds of button equally high.
    struct Squeezed {
        // Ends with a dot, so that ttk takes the rest of the name as the parent:
        // Tight.Number8.TButton inherits from Number8.TButton.
        const char* prefix;
        // Paddings, already scaled. LastPlayed shares `played`.
        Word played, number, playable;
    };
    // Vertical padding and border width add up alike, in unscaled pixels. For "Tight." the number
    // has 3 + 1, the playable one 1 + 3 and the last played 2 + 2; for "Tightest." they have 2 +
    // 1, 0 + 3 and 1 + 2. A change to one padding or border needs the others changed with it.
    for (const Squeezed& s : {Squeezed{"Tight.", pad(2, 2), pad(3, 3), pad(1, 1)},
                              Squeezed{"Tightest.", pad(1, 1), pad(2, 2), pad(1, 0)}}) {
        for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
            const std::string size = std::to_string(f);
            // The first pair spells out its type because the loop deduces the element type of the
            // list from it; the bare braces after it could not supply one.
            for (const auto& [kind, padding] : {std::pair<const char*, Word>{"Played", s.played},
                                                {"LastPlayed", s.played},
                                                {"Number", s.number},
                                                {"Playable", s.playable}}) {
                // The conversion to std::string is needed, as two C strings cannot be added.
                // "disabled" and "!disabled" together cover every state, so the parent's mapped
                // padding never shows through.
                table.push_back({s.prefix + std::string(kind) + size + ".TButton",
                                 {"-padding", padding},
                                 {"-padding", Word::list({"disabled", padding, "!disabled",
                                                          padding})}});
            }
        }
    }
    return table;
}

}  // namespace

// The classic Tk widgets take their colours from the option database: menus, Tk's own
// dialogs, texts, lists (the combobox's drop-down among them) and plain labels.
static void define_classic_colours(TkApp& tk) {
    // At equal priority Tk uses the entry added last, not the most specific one. The entries for
    // Menu, Listbox, Entry and Text must therefore follow the general ones, or "*Background" would
    // win over "*Menu.background". A capital letter starts an option's class, a small one its
    // name.
    const std::pair<const char*, const char*> options[] = {
        {"*Background", DARK},
        {"*Foreground", LIGHT},
        {"*activeBackground", BUTTON_ACTIVE},
        {"*activeForeground", LIGHT},
        {"*disabledForeground", DISABLED_TEXT},
        {"*selectBackground", SELECTED},
        {"*selectForeground", LIGHT},
        {"*highlightBackground", DARK},
        {"*highlightColor", LIGHT},
        {"*insertBackground", LIGHT},
        {"*troughColor", DARK},
        {"*selectColor", FIELD},
        {"*Menu.background", PANEL},
        {"*Menu.activeBackground", SELECTED},
        {"*Menu.relief", "flat"},
        {"*Listbox.background", FIELD},
        {"*Entry.background", FIELD},
        {"*Text.background", PANEL},
    };
    for (const auto& [pattern, value] : options) {
        // "widgetDefault" is the lowest of Tk's named priorities, so a user's own settings still
        // win, as does a colour given when a widget is created.
        tk.call({"option", "add", pattern, value, "widgetDefault"});
    }
}

void define_styles(TkApp& tk, int pixel_scale) {
    // Has to come first: ttk stores style settings in the theme in use at that moment, and those
    // made under another theme would not show in this one.
    tk.call({"ttk::style", "theme", "use", "clam"});
    define_classic_colours(tk);
    for (const TtkStyle& s : style_table(pixel_scale)) {
        // Each command is put together word by word and sent as one call, so a value that is
        // itself a list stays a single argument.
        std::vector<Word> words{"ttk::style", "configure", s.name};
        words.insert(words.end(), s.configure.begin(), s.configure.end());
        tk.call(words);
        // A style such as Game.TFrame has nothing that depends on the state and needs the
        // configure call alone.
        if (s.map.empty()) continue;
        words = {"ttk::style", "map", s.name};
        words.insert(words.end(), s.map.begin(), s.map.end());
        tk.call(words);
    }
}

}  // namespace tolvane::style
