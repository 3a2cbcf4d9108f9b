#include <iostream>

#include "commands.hpp"

namespace tolvane::tool {

int run_kb_resave(const std::vector<std::string>&) {
    std::cerr << "kb-resave: not built yet\n";
    return 1;
}

int run_kb_stats(const std::vector<std::string>&) {
    std::cerr << "kb-stats: not built yet\n";
    return 1;
}

}  // namespace tolvane::tool
