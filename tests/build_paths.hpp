#pragma once

// Paths of the build a test program needs, each defined for its program by a small file that
// CMake writes (tolvane_build_paths in tests/CMakeLists.txt), not on the compile line: the
// test files then compile the same in a clone in any folder, and the compiler cache serves
// them.

extern const char* const TOLVANE_TEST_RESOURCE_BASE;  // the source tree
extern const char* const TOLVANE_FAKE_OPENER;         // side_fake_opener
extern const char* const TOLVANE_LOCALES_SOURCE_DIR;  // locales/ of the sources
extern const char* const TOLVANE_LOCALES_BUILD_DIR;   // the locales copied beside the game
extern const char* const TOLVANE_LOCATION_PROBE;      // texts_location_probe
extern const char* const TOLVANE_ENGINE_TOOL;         // tolvane-engine
