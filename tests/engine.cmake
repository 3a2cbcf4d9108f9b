add_executable(test_engine test_engine.cpp)
target_link_libraries(test_engine PRIVATE tolvane_machine GTest::gtest_main)
gtest_discover_tests(test_engine DISCOVERY_TIMEOUT 60)
