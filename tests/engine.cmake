add_executable(test_engine test_engine.cpp test_engine_equivalence.cpp)
target_link_libraries(test_engine PRIVATE tolvane_machine GTest::gtest_main)
gtest_discover_tests(test_engine DISCOVERY_TIMEOUT 60)

# Seconds per position in the reference engine: kept out of the sanitizer runs.
add_executable(test_engine_slow test_engine_slow.cpp)
target_link_libraries(test_engine_slow PRIVATE tolvane_machine GTest::gtest_main)
gtest_discover_tests(test_engine_slow DISCOVERY_TIMEOUT 60 PROPERTIES LABELS nosan)

add_test(NAME engine_tool_solve
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/engine_tool_solve.sh $<TARGET_FILE:tolvane-engine>)

# The tool's bench command, run as a program.
add_executable(test_engine_tool test_engine_tool.cpp)
target_compile_definitions(test_engine_tool PRIVATE
                           TOLVANE_ENGINE_TOOL="$<TARGET_FILE:tolvane-engine>")
target_link_libraries(test_engine_tool PRIVATE nlohmann_json::nlohmann_json GTest::gtest_main)
add_dependencies(test_engine_tool tolvane-engine)
gtest_discover_tests(test_engine_tool DISCOVERY_TIMEOUT 60)
