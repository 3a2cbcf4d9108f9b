/*
 * Launches a program with posix_spawnp, output discarded, and leaves a detached thread to collect
 * its exit status so that no zombie stays behind. The Tcl command wraps this and answers in
 * strings.
 */
#include "spawn.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace tolvane {

bool spawn_detached(const std::string& program, const std::vector<std::string>& args) {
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
    // The strings must all be in place before their addresses are taken: a later insertion could
    // move them and leave argv dangling. The program's name goes first, as argv[0].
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
            // A signal handler may interrupt the wait; only then is it tried again.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program runs all the same, and is reaped when we end.
    }
    return true;
}

std::string open_external_command(const std::vector<std::string>& args) {
    // Thrown, not answered "0": a wrong call becomes a Tcl error in the command trampoline.
    if (args.size() != 1 || args[0].empty()) {
        throw std::invalid_argument("usage: open_external target");
    }
    return spawn_detached("xdg-open", {args[0]}) ? "1" : "0";
}

}  // namespace tolvane
