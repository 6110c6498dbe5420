# The layers of the core and the check that keeps their includes pointing
# down.
#
# Each layer is a list of source folders; a file may include headers of its
# own layer and of the layers below it, never of one above.
# sdcodes_layer_check(<layer> <target>) adds to the build of <target> a step
# that runs cmake/check_layers.cmake over the layer's folders: an upward
# include fails `cmake --build` with the offending file and header named.
# The step depends on the layer's sources, so it runs again when one of them
# changes.
set(SDCODES_CHECK_LAYERS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

# sdcodes_define_layers(<source dir> <layer> <folders> [<layer> <folders>]...)
# from the bottom up; <folders> is a ;-list (quoted).
function(sdcodes_define_layers SOURCE_DIR)
  set(below "")
  set(names "")
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} layer)
    list(GET args ${j} folders)
    string(REPLACE "," ";" folders "${folders}")
    list(APPEND below ${folders})
    set(SDCODES_LAYER_${layer}_FOLDERS "${folders}" PARENT_SCOPE)
    set(SDCODES_LAYER_${layer}_ALLOWED "${below}" PARENT_SCOPE)
    list(APPEND names ${layer})
  endforeach()
  set(SDCODES_LAYER_SOURCE_DIR "${SOURCE_DIR}" PARENT_SCOPE)
  set(SDCODES_LAYERS "${names}" PARENT_SCOPE)
endfunction()

function(sdcodes_layer_check LAYER TARGET)
  set(folders "${SDCODES_LAYER_${LAYER}_FOLDERS}")
  set(allowed "${SDCODES_LAYER_${LAYER}_ALLOWED}")
  set(sources "")
  foreach(folder IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS "${SDCODES_LAYER_SOURCE_DIR}/${folder}/*.h"
         "${SDCODES_LAYER_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layers/${LAYER}.checked)
  string(REPLACE ";" "\\;" folders_arg "${folders}")
  string(REPLACE ";" "\\;" allowed_arg "${allowed}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SDCODES_LAYER_SOURCE_DIR} -DLAYER=${LAYER}
            -DFOLDERS=${folders_arg} -DALLOWED=${allowed_arg} -DSTAMP=${stamp}
            -P ${SDCODES_CHECK_LAYERS_SCRIPT}
    DEPENDS ${sources} ${SDCODES_CHECK_LAYERS_SCRIPT}
    COMMENT "Checking the includes of layer ${LAYER}"
    VERBATIM)
  if(NOT TARGET sdcodes_layer_${LAYER})
    add_custom_target(sdcodes_layer_${LAYER} DEPENDS ${stamp})
  endif()
  add_dependencies(${TARGET} sdcodes_layer_${LAYER})
endfunction()

# The layers of this tree, from the bottom up (see the root CMakeLists.txt).
macro(sdcodes_define_core_layers SOURCE_DIR)
  sdcodes_define_layers(${SOURCE_DIR}
    base state numbers large canon canon analysis analysis engine "search,run"
    app app programs "menu,mpi")
endmacro()
