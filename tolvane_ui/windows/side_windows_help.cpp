// Help: the page of the current language in the browser, or the short help text.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "i18n.hpp"
#include "locations.hpp"
#include "side_windows.hpp"
#include "spawn.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

namespace fs = std::filesystem;


// Browsers to try when the desktop opener cannot be started: the user's $BROWSER choices
// (a colon-separated list of programs), then Debian's standard openers.
std::vector<std::string> browser_candidates() {
    std::vector<std::string> programs;
    if (const char* browser = std::getenv("BROWSER")) {
        std::string list = browser;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) programs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    programs.emplace_back("sensible-browser");
    programs.emplace_back("x-www-browser");
    return programs;
}

bool open_in_browser(const std::string& address) {
    for (const std::string& program : browser_candidates()) {
        if (spawn_detached(program, {address})) return true;
    }
    return false;
}

}  // namespace

void show_help(TkApp& tk) {
    const fs::path page = resource_path("locales/help_" + i18n().current_lang + ".html");
    std::error_code ec;
    if (!fs::exists(page, ec)) {
        tk.show_info(T("help.title"), T("help.content"));
        return;
    }
    fs::path absolute = fs::absolute(page, ec);
    if (ec) absolute = page;
    const std::string path = absolute.string();
#ifdef __linux__
    // Through the Tk layer's command, the one place that starts the desktop opener.
    if (tk.open_external(path)) return;
#endif
    // Without percent-encoding: the browsers take the path as it stands.
    open_in_browser("file://" + path);
}

void SideWindows::show_help() { tolvane::show_help(tk()); }

}  // namespace tolvane
