# The Tk layer (the only code that includes tcl.h / tk.h), the windows, and the executable.
if(NOT TOLVANE_BUILD_UI)
  return()
endif()

add_library(tolvane_tk STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tk_layer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/spawn.cpp)
target_include_directories(tolvane_tk PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tolvane_tk PUBLIC PkgConfig::TK Threads::Threads)

# main_window*.cpp and side_windows*.cpp (the side windows may add files of that form).
file(GLOB tolvane_window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/main_window*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/side_windows*.cpp)

add_library(tolvane_window STATIC ${tolvane_window_sources})
target_include_directories(tolvane_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tolvane_window PUBLIC tolvane_tk nlohmann_json::nlohmann_json)
set(tolvane_window_ready ON)
foreach(dep tolvane_controller tolvane_texts)
  if(TARGET ${dep})
    target_link_libraries(tolvane_window PUBLIC ${dep})
  else()
    set(tolvane_window_ready OFF)
  endif()
endforeach()
if(NOT tolvane_window_ready)
  # Headers only until the controller and the texts build.
  target_include_directories(tolvane_window PUBLIC ${PROJECT_SOURCE_DIR}/machine
                             ${PROJECT_SOURCE_DIR}/knowledge ${PROJECT_SOURCE_DIR}/continuous_ai)
endif()

if(tolvane_window_ready AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_executable(tolvane-u ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(tolvane-u PRIVATE tolvane_window)
  set_target_properties(tolvane-u PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tolvane_ui)
  if(TARGET tolvane_locales)
    add_dependencies(tolvane-u tolvane_locales)
  endif()
  install(TARGETS tolvane-u RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
