#pragma once

// Starting a desktop program (the opener "xdg-open", a browser) without a shell. Header-only:
// the Tk layer's ::tolvane::open_external command and the help code share it, and the Tk layer
// is a library of its own below the windows.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace tolvane {

// Starts `program` (looked up on PATH) with `args`, no shell, standard output and error on
// /dev/null. Not waited for; a detached thread reaps it. False when it cannot be started.
inline bool spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0) return false;
    struct Destroy {
        posix_spawn_file_actions_t* files;
        ~Destroy() { posix_spawn_file_actions_destroy(files); }
    } destroy{&files};
    for (int fd : {1, 2}) {
        if (posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_WRONLY, 0) != 0) {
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
    if (posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0) {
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

// The ::tolvane::open_external command: "xdg-open" with the one target as its only argument.
// "1" when it started, "0" when it could not be started.
inline std::string open_external_command(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) {
        throw std::invalid_argument("usage: open_external target");
    }
    return spawn_detached("xdg-open", {args[0]}) ? "1" : "0";
}

}  // namespace tolvane
