# Locations, preferences and the text catalogue; no Tk here.
add_library(tolvane_texts STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/locations.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/preferences.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/i18n.cpp)
target_include_directories(tolvane_texts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tolvane_texts PUBLIC nlohmann_json::nlohmann_json)

# The shipped locale files and help pages, copied beside the game executable so that a
# development run finds them under its own directory.
file(GLOB tolvane_locale_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/locales/*.json ${PROJECT_SOURCE_DIR}/locales/*.html)
set(tolvane_locale_outputs "")
foreach(source ${tolvane_locale_sources})
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/locales/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/locales
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND tolvane_locale_outputs ${output})
endforeach()
add_custom_target(tolvane_locales ALL DEPENDS ${tolvane_locale_outputs})
add_dependencies(tolvane_texts tolvane_locales)
# Where the copied resources lie, for tests that check the shipped files.
set(TOLVANE_LOCALES_SOURCE_DIR ${PROJECT_SOURCE_DIR}/locales CACHE INTERNAL "")
set(TOLVANE_LOCALES_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/locales CACHE INTERNAL "")
