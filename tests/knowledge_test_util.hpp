#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.hpp"

namespace tolvane::testing_kb {

using test_support::TempDir;

// The knowledge tests' names for the shared file helpers.
inline constexpr auto& write_text = test_support::write_file;
inline constexpr auto& read_text = test_support::read_file;

}  // namespace tolvane::testing_kb
