// Help: the page of the current language in the browser, or the short help text.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "i18n.hpp"
#include "locations.hpp"
#include "main_window.hpp"
#include "side_windows.hpp"
#include "tk_layer.hpp"

extern char** environ;

namespace tolvane {

namespace {

namespace fs = std::filesystem;

std::string T(const char* key) { return i18n().get(key); }

struct FileActions {
    posix_spawn_file_actions_t actions;
    bool ready = false;
    FileActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
    ~FileActions() {
        if (ready) posix_spawn_file_actions_destroy(&actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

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

bool spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    FileActions files;
    if (!files.ready) return false;
    for (int fd : {1, 2}) {
        if (posix_spawn_file_actions_addopen(&files.actions, fd, "/dev/null", O_WRONLY, 0) != 0) {
            return false;
        }
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // glibc reports a failed exec (missing, not executable) here, not in the child.
    if (posix_spawnp(&pid, program.c_str(), &files.actions, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program runs all the same, and is reaped when we end.
    }
    return true;
}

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
    if (spawn_detached("xdg-open", {path})) return;
#endif
    // Without percent-encoding: the browsers take the path as it stands.
    open_in_browser("file://" + path);
}

void TolvaneUI::_show_help() { show_help(root); }

}  // namespace tolvane
