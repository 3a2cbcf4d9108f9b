#include <iostream>

#include "commands.hpp"

namespace tolvane::tool {

int run_solve(const std::vector<std::string>&) {
    std::cerr << "solve: not built yet\n";
    return 1;
}

int run_bench(const std::vector<std::string>&) {
    std::cerr << "bench: not built yet\n";
    return 1;
}

}  // namespace tolvane::tool
