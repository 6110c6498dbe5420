# Fails when a source of a layer includes a header of a higher layer.
#
#   cmake -DSOURCE_DIR=<tree> -DLAYER=<name> -DFOLDERS=<a;b> -DALLOWED=<a;b;..>
#         [-DSTAMP=<file>] -P check_layers.cmake
#
# Every #include "<folder>/..." of the files <tree>/<FOLDERS>/*.h|*.cpp must
# name a folder of ALLOWED (the layer's own folders and those below it).
# Includes in angle brackets (system and library headers) are not looked at.
# On success STAMP, when given, is written (the build's record that the
# layer was checked).
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR OR NOT LAYER OR NOT FOLDERS)
  message(FATAL_ERROR "check_layers.cmake: SOURCE_DIR, LAYER and FOLDERS are required")
endif()
set(violations "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\"")
        set(target_folder "${CMAKE_MATCH_1}")
        if(NOT target_folder IN_LIST ALLOWED)
          file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
          string(APPEND violations
                 "\n  ${relative} includes ${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  string(REPLACE ";" ", " allowed_text "${ALLOWED}")
  message(FATAL_ERROR "layer ${LAYER}: include from a higher layer "
                      "(allowed: ${allowed_text}):${violations}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "layer ${LAYER} checked\n")
endif()
