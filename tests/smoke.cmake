# End-to-end run of the game as a separate process under a private Xvfb. The probe that watches
# and closes the window from outside is also used by the packaging checks.
if(TOLVANE_BUILD_UI)
  pkg_check_modules(X11 IMPORTED_TARGET x11)
endif()

if(X11_FOUND)
  add_executable(smoke_probe ${CMAKE_CURRENT_SOURCE_DIR}/smoke/smoke_probe.cpp)
  target_link_libraries(smoke_probe PRIVATE PkgConfig::X11 nlohmann_json::nlohmann_json)

  if(TARGET tolvane-u)
    set(smoke_game $<TARGET_FILE:tolvane-u>)
  else()
    set(smoke_game "")
  endif()
  add_test(NAME smoke.end_to_end
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/smoke/smoke_test.sh "${smoke_game}"
                   $<TARGET_FILE:smoke_probe> ${PROJECT_SOURCE_DIR}/locales)
  # Timing checks: keep it away from the parallel load of the other tests.
  set_tests_properties(smoke.end_to_end PROPERTIES
    LABELS nosan SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 180)
endif()
