if(TARGET tolvane_analyzer)
  add_executable(bench_analyzer bench_analyzer.cpp)
  target_link_libraries(bench_analyzer PRIVATE tolvane_analyzer benchmark::benchmark)
endif()
