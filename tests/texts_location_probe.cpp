// Reports the locations and languages a run from this executable's place would use.
#include <iostream>

#include "i18n.hpp"
#include "locations.hpp"
#include "preferences.hpp"

int main() {
    using namespace tolvane;
    std::cout << "packaged " << (is_packaged_run() ? 1 : 0) << '\n';
    std::cout << "resources " << resource_path("locales").string() << '\n';
    std::cout << "prefs " << PREFS_FILE().string() << '\n';
    std::cout << "knowledge " << user_data_path("knowledge").string() << '\n';
    std::cout << "languages";
    for (const auto& [code, name] : i18n().get_available_languages()) std::cout << ' ' << code;
    std::cout << '\n';
    return 0;
}
