// Tolvane-U: the number game against the computer.

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "i18n.hpp"
#include "main_window.hpp"
#include "preferences.hpp"

int main(int /*argc*/, char** argv) {
    using namespace tolvane;
    int code = 0;
    try {
        TkApp tk(argv[0]);
        // Hidden until it is built and centred.
        tk.call({"wm", "withdraw", "."});

        // The missing-locale warning stands on its own: no window is shown yet.
        set_i18n_warning_hook([&tk](const std::string& title, const std::string& message) {
            tk.show_warning(title, message, "");
        });
        i18n();
        PREFS_FILE();

        {
            TolvaneUI ui(tk);
            centre_window(tk);
            tk.call({"wm", "protocol", ".", "WM_DELETE_WINDOW",
                     Word::list({tk.command([&ui] { ui.on_closing(); })})});
            // Interrupted, terminated or logged out: the same stop-and-save as a close.
            tk.on_signals({SIGINT, SIGTERM, SIGHUP}, [&ui](int) { ui.on_closing(); });
            // The display gone (the X server ended): the same stop and save, then the end.
            TkApp::on_display_lost([&ui] { ui.stop_and_save(); });
            tk.run();
            TkApp::on_display_lost({});
        }
        set_i18n_warning_hook({});
        code = tk.exit_code().value_or(0);
    } catch (const std::exception& e) {
        std::cerr << "Tolvane-U: " << e.what() << std::endl;
        code = 1;
    }
    // Workers and the analyser thread may still run; they hold nothing of the interpreter.
    TkApp::finalize_process();
    return code;
}
