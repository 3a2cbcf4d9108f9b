#pragma once

// Starting a desktop program (the opener "xdg-open", a browser) without a shell. Shared by the
// Tk layer's ::tolvane::open_external command and the help code. The reaper thread:
// docs/threads.md.

#include <string>
#include <vector>

namespace tolvane {

// Starts `program` (looked up on PATH) with `args`, no shell, standard output and error on
// /dev/null. Not waited for; a detached thread reaps it. False when it cannot be started.
bool spawn_detached(const std::string& program, const std::vector<std::string>& args);

// The ::tolvane::open_external command: "xdg-open" with the one target as its only argument.
// "1" when it started, "0" when it could not be started.
std::string open_external_command(const std::vector<std::string>& args);

}  // namespace tolvane
