add_executable(test_rules test_rules.cpp)
target_link_libraries(test_rules PRIVATE tolvane_machine GTest::gtest_main)
gtest_discover_tests(test_rules DISCOVERY_TIMEOUT 60)
