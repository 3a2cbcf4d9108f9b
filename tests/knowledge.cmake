add_executable(test_knowledge test_knowledge_files.cpp test_knowledge_queries.cpp
                              test_knowledge_json.cpp knowledge_test_util.hpp)
target_link_libraries(test_knowledge PRIVATE tolvane_knowledge GTest::gtest_main)
gtest_discover_tests(test_knowledge DISCOVERY_TIMEOUT 60)

add_executable(test_knowledge_threads test_knowledge_threads.cpp)
target_link_libraries(test_knowledge_threads PRIVATE tolvane_knowledge GTest::gtest_main)
gtest_discover_tests(test_knowledge_threads DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)

add_executable(test_knowledge_tools test_knowledge_tools.cpp ${PROJECT_SOURCE_DIR}/tools/kb_commands.cpp)
target_include_directories(test_knowledge_tools PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(test_knowledge_tools PRIVATE tolvane_knowledge nlohmann_json::nlohmann_json
                                                   GTest::gtest_main)
gtest_discover_tests(test_knowledge_tools DISCOVERY_TIMEOUT 60)
