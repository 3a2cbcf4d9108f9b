# The side windows (history, export dialog, statistics, help) on the real main window; they
# need a display (Xvfb). Locale files come from the source tree, data from temp dirs.
if(NOT TOLVANE_BUILD_UI OR NOT TARGET tolvane_window OR NOT TARGET tolvane_controller)
  return()
endif()

add_executable(side_fake_opener ${CMAKE_CURRENT_SOURCE_DIR}/test_side_fake_opener.cpp)

foreach(name test_side_history test_side_export test_side_stats test_side_help
                test_side_screens)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/test_side_fixture.hpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TOLVANE_TEST_RESOURCE_BASE="${PROJECT_SOURCE_DIR}"
    TOLVANE_FAKE_OPENER="$<TARGET_FILE:side_fake_opener>")
  target_link_libraries(${name} PRIVATE tolvane_window GTest::gtest_main)
  add_dependencies(${name} side_fake_opener)
  if(name STREQUAL "test_side_help")
    # Every opener started is reaped by a thread of its own.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endforeach()
