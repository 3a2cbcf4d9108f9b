// Stand-in for "xdg-open" and the browsers in the side-window tests: records how it was
// started in $TOLVANE_FAKE_OPENER_LOG/<name>.<pid>, one argument after the other, each ended
// by a NUL byte, and exits.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* dir = std::getenv("TOLVANE_FAKE_OPENER_LOG");
    if (dir == nullptr || argc < 1) return 2;
    std::string name = argv[0];
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::string path = std::string(dir) + "/" + name + "." + std::to_string(getpid());
    // Written before the record: once the record is there, any output the caller failed to
    // discard has reached the caller's standard output or error.
    std::puts("fake opener output");
    std::fflush(stdout);
    std::fputs("fake opener error output\n", stderr);
    const std::string tmp = path + ".part";
    std::FILE* out = std::fopen(tmp.c_str(), "wb");
    if (out == nullptr) return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\0', out);
    }
    std::fclose(out);
    // Whole records only: the test polls for the final name.
    std::rename(tmp.c_str(), path.c_str());
    return 0;
}
