# The build refuses an include from a lower layer to a higher one.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -P layer_check_test.cmake
#
# Every case writes a small tree with the folders of the core, one source
# file with the include under test, and a project that puts the layer
# checks of cmake/layers.cmake (the same table as the real build) into its
# `all`; then `cmake --build` must fail, naming the file and the header, or
# succeed.
cmake_minimum_required(VERSION 3.20)

# folder/file | included header | expected: fails or builds
set(cases
  "canon/upward.cpp|search/search.h|fails"
  "canon/upward.h|run/console.h|fails"
  "analysis/upward.cpp|app/startup.h|fails"
  "analysis/upward.h|search/process.h|fails"
  "large/upward.cpp|canon/canon.h|fails"
  "state/upward.h|run/generator_state.h|fails"
  "search/upward.cpp|app/run_loop.h|fails"
  "canon/down.cpp|large/large.h|builds"
  "analysis/down.cpp|canon/popcount.h|builds"
  "search/down.cpp|run/output_files.h|builds"
  "menu/down.cpp|app/startup.h|builds")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  math(EXPR index "${index} + 1")
  set(tree ${WORK}/case${index})
  file(REMOVE_RECURSE ${tree})
  foreach(folder state large canon analysis search run app menu mpi)
    file(WRITE ${tree}/src/${folder}/${folder}.h "#pragma once\n#include <cstdint>\n")
  endforeach()
  file(WRITE ${tree}/src/${file} "#include \"${header}\"\n")
  file(WRITE ${tree}/src/CMakeLists.txt
"cmake_minimum_required(VERSION 3.20)
project(layer_case NONE)
include(${SOURCE_DIR}/cmake/layers.cmake)
sdcodes_define_core_layers(\${CMAKE_SOURCE_DIR})
add_custom_target(everything ALL)
foreach(layer IN LISTS SDCODES_LAYERS)
  sdcodes_layer_check(\${layer} everything)
endforeach()
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree}/src -B ${tree}/build
                  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_log)
  if(NOT configured EQUAL 0)
    string(APPEND failures "\n${case}: the case does not configure: ${configure_log}")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree}/build
                  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(expected STREQUAL "fails")
    if(built EQUAL 0)
      string(APPEND failures "\n${case}: the build passed")
    elseif(NOT log MATCHES "${file} includes ${header}")
      string(APPEND failures "\n${case}: failed without naming the include:\n${log}")
    endif()
  elseif(NOT built EQUAL 0)
    string(APPEND failures "\n${case}: the build failed:\n${log}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "layer checks:${failures}")
endif()
