#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "i18n.hpp"
#include "locations.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The one catalogue of the process: created on first use from the resource base, warning once
// through the hook connected before it.
TEST(ProcessCatalogue, CreatedOnceFromTheResourceBaseWithTheHook) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "locales" / "help_fr.html", "<html></html>");
    set_location_bases_for_testing(dir.path(), dir.path());
    std::vector<std::string> titles;
    set_i18n_warning_hook(
        [&titles](const std::string& title, const std::string&) { titles.push_back(title); });

    TranslationManager& first = i18n();
    TranslationManager& second = i18n();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(titles, std::vector<std::string>{"Warning"});
    EXPECT_EQ(first.get("app.title"), "Tolvane-U");
    set_location_bases_for_testing({}, {});
}

}  // namespace
}  // namespace tolvane
