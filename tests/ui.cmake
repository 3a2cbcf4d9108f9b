# The Tk layer and the main window, driven in-process through Tcl (needs a display: Xvfb).
if(NOT TOLVANE_BUILD_UI OR NOT TARGET tolvane_tk)
  return()
endif()

add_executable(test_ui_tk ${CMAKE_CURRENT_SOURCE_DIR}/test_ui_tk.cpp)
target_include_directories(test_ui_tk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_ui_tk PRIVATE tolvane_tk GTest::gtest_main)
gtest_discover_tests(test_ui_tk DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)

if(NOT TARGET tolvane_controller OR NOT TARGET tolvane_texts)
  return()
endif()

# The main window and the turn flow; locale files from the source tree, data in temp dirs.
foreach(name test_ui_window test_ui_turns)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
      TOLVANE_TEST_RESOURCE_BASE="${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE tolvane_window GTest::gtest_main)
  endif()
endforeach()
if(TARGET test_ui_window)
  gtest_discover_tests(test_ui_window DISCOVERY_TIMEOUT 60)
endif()
if(TARGET test_ui_turns)
  gtest_discover_tests(test_ui_turns DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
endif()

# The missing-locale warning of a real start, watched from outside.
if(TARGET tolvane-u AND TARGET smoke_probe)
  add_test(NAME ui.startup_warning
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui_startup_warning.sh $<TARGET_FILE:tolvane-u>
                   $<TARGET_FILE:smoke_probe> ${PROJECT_SOURCE_DIR}/locales)
  set_tests_properties(ui.startup_warning PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
