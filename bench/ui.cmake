# Start-up of the game: `cmake --build <dir> --target ui_startup` prints the time until the
# main window is viewable, with an empty store and with 100,000 stored entries.
if(TARGET tolvane-u AND TARGET smoke_probe)
  add_custom_target(ui_startup
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui_startup.sh $<TARGET_FILE:tolvane-u>
            $<TARGET_FILE:smoke_probe> ${PROJECT_SOURCE_DIR}/locales
    DEPENDS tolvane-u smoke_probe
    USES_TERMINAL
    VERBATIM)
endif()

# UI-thread costs (needs a display): xvfb-run -a <dir>/bench/bench_ui
if(TARGET tolvane_window AND TARGET tolvane_controller)
  add_executable(bench_ui ${CMAKE_CURRENT_SOURCE_DIR}/bench_ui.cpp)
  target_compile_definitions(bench_ui PRIVATE TOLVANE_BENCH_RESOURCE_BASE="${PROJECT_SOURCE_DIR}")
  target_link_libraries(bench_ui PRIVATE tolvane_window benchmark::benchmark)
endif()
