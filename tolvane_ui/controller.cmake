# The game controller: settings, position, score and export of a game; no Tk here.
add_library(tolvane_controller STATIC ${CMAKE_CURRENT_SOURCE_DIR}/game.cpp)
target_include_directories(tolvane_controller PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tolvane_controller PUBLIC tolvane_analyzer tolvane_texts)
