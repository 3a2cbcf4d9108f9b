# The Tk layer and the main window, driven in-process through Tcl (needs a display: Xvfb).
if(NOT TOLVANE_BUILD_UI OR NOT TARGET tolvane_tk)
  return()
endif()

add_executable(test_ui_tk ${CMAKE_CURRENT_SOURCE_DIR}/test_ui_tk.cpp)
target_include_directories(test_ui_tk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_ui_tk PRIVATE tolvane_tk GTest::gtest_main)
gtest_discover_tests(test_ui_tk DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
