if(TARGET tolvane_controller)
  add_executable(test_game test_game.cpp test_game_support.hpp)
  target_link_libraries(test_game PRIVATE tolvane_controller GTest::gtest_main)
  gtest_discover_tests(test_game DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)

  add_executable(test_game_scripted test_game_scripted.cpp test_game_support.hpp
                                    test_analyzer_support.hpp)
  target_link_libraries(test_game_scripted PRIVATE tolvane_controller GTest::gtest_main)
  gtest_discover_tests(test_game_scripted DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
endif()
