add_executable(test_texts
  test_texts_catalogue.cpp
  test_texts_preferences.cpp
  test_texts_locations.cpp
  test_texts_shipped.cpp)
target_link_libraries(test_texts PRIVATE tolvane_texts GTest::gtest_main)
target_compile_definitions(test_texts PRIVATE
  TOLVANE_LOCALES_SOURCE_DIR="${TOLVANE_LOCALES_SOURCE_DIR}"
  TOLVANE_LOCALES_BUILD_DIR="${TOLVANE_LOCALES_BUILD_DIR}"
  TOLVANE_LOCATION_PROBE="$<TARGET_FILE:texts_location_probe>")
add_dependencies(test_texts texts_location_probe)
gtest_discover_tests(test_texts DISCOVERY_TIMEOUT 60)

# Prints where a run of the program would look; copied into made-up layouts by the tests.
add_executable(texts_location_probe texts_location_probe.cpp)
target_link_libraries(texts_location_probe PRIVATE tolvane_texts)

# The process-wide catalogue is created once per process, so its start-up runs in its own binary.
add_executable(test_texts_startup test_texts_startup.cpp)
target_link_libraries(test_texts_startup PRIVATE tolvane_texts GTest::gtest_main)
gtest_discover_tests(test_texts_startup DISCOVERY_TIMEOUT 60)
