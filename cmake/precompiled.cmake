# Precompiled headers (GCC and clang): the standard library, nlohmann/json and, for the test
# programs, GoogleTest, parsed once per build rather than once per file. Clang's sanitizer trees
# compile in two thirds of the processor time so (ASan 571 s -> 410 s, TSan 228 s -> 130 s).
#
# A precompiled header is only sound with the very flags it was made with (GCC 12 was seen to
# crash on one made at -Og and used at -O2), so the targets are grouped by their own compile
# options and by whether they link GoogleTest, and each group gets a header made with its
# options. The compiler cache needs its "pch_defines,time_macros" sloppiness for them
# (scripts/build_lib.sh sets it).
#
# Include this before the targets are made, call tolvane_precompile_headers() after.
option(TOLVANE_PCH "Precompile the common headers" ON)

# Clang's files are made for the compiler cache to keep them from one clone to another:
# - a file loads its header by the precompiled file alone; CMake's second, absolute
#   "-Xclang -include" path is one the cache cannot make relative, so every file missed;
# - the header carries no time stamps (-fno-pch-timestamp), and it carries the clone's own
#   paths, so the cache is given a checksum of it with those paths left out (a ".sum" beside
#   it, made by cmake/clang_pch_launcher.sh).
if(TOLVANE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

set(TOLVANE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <iostream> <map> <memory> <mutex> <optional> <random> <set> <sstream>
  <string> <string_view> <system_error> <thread> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)

function(tolvane_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tolvane_collect_targets(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Call once, at the end of the top directory, when every target exists.
function(tolvane_precompile_headers)
  if(NOT TOLVANE_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  tolvane_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(carrier_source ${PROJECT_BINARY_DIR}/tolvane_pch.cpp)
  file(CONFIGURE OUTPUT ${carrier_source} CONTENT "// Carries a precompiled header.\n")
  set(keys "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    set(gtest NO)
    if("${libraries}" MATCHES "GTest::")
      set(gtest YES)
    endif()
    list(JOIN options " " joined)
    set(key "${gtest}|${joined}")
    list(FIND keys "${key}" index)
    if(index EQUAL -1)
      list(LENGTH keys index)
      list(APPEND keys "${key}")
      set(carrier tolvane_pch_${index})
      add_library(${carrier} OBJECT ${carrier_source})
      set_property(TARGET ${carrier} PROPERTY COMPILE_OPTIONS "${options}")
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${carrier} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        set_property(TARGET ${carrier} PROPERTY CXX_COMPILER_LAUNCHER
          sh ${PROJECT_SOURCE_DIR}/cmake/clang_pch_launcher.sh ${CMAKE_CXX_COMPILER}
          ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER_LAUNCHER})
      endif()
      set(headers ${TOLVANE_PCH_HEADERS})
      if(gtest)
        target_link_libraries(${carrier} PRIVATE GTest::gtest GTest::gmock)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
      endif()
      target_link_libraries(${carrier} PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
      target_precompile_headers(${carrier} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM tolvane_pch_${index})
  endforeach()
endfunction()
