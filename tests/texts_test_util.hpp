#pragma once

#include <filesystem>
#include <string>

#include "test_support.hpp"

namespace tolvane::testing {

using test_support::TempDir;

using test_support::write_file;

using test_support::read_file;

}  // namespace tolvane::testing
