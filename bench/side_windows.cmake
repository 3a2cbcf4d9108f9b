# The statistics window over a board of 1,000,000 entries.
if(TARGET tolvane_window AND TARGET tolvane_controller)
  add_executable(bench_side_windows ${CMAKE_CURRENT_SOURCE_DIR}/bench_side_windows.cpp)
  target_link_libraries(bench_side_windows PRIVATE tolvane_window benchmark::benchmark)
endif()
