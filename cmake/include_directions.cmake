# Checks that the folders under src/ include each other only downward:
#   the engine: platform <- foundation <- image <- brush, nothing upward;
#   above it: ui lowest, then tools, then views; formats on the engine only;
#   app on all of these; panels, dialogs and script on app; dialogs on panels.
# Every #include "X/..." or <X/...> whose X is one of these folders is
# checked, in headers as in sources, so an upward include of a header-only
# type fails here even though it would compile and link.
#
#   cmake -DSOURCE_DIR=<the src folder> -P include_directions.cmake
#
# Fails with each offending file and include; a folder under src/ that is not
# in the table fails too, so a new folder gets its place deliberately.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "include_directions: SOURCE_DIR must name the src folder")
endif()

set(folders platform foundation image brush ui tools views formats app panels dialogs script)

# What each folder may include besides itself.
set(engine platform foundation image brush)
set(may_include_platform "")
set(may_include_foundation platform)
set(may_include_image platform foundation)
set(may_include_brush platform foundation image)
set(may_include_ui ${engine})
set(may_include_tools ${engine} ui)
set(may_include_views ${engine} ui tools)
set(may_include_formats ${engine})
set(may_include_app ${engine} ui tools views formats)
set(may_include_panels ${may_include_app} app)
set(may_include_dialogs ${may_include_app} app panels)
set(may_include_script ${may_include_app} app)

set(offences "")

file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry IN_LIST folders)
    string(APPEND offences "  src/${entry}/: a folder with no place in the include order\n")
  endif()
endforeach()

foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.inl"
    "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc" "${SOURCE_DIR}/${folder}/*.c")
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][A-Za-z0-9_]+/")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "include[ \t]*[<\"]([A-Za-z0-9_]+)/[^>\"]*" include "${line}")
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL folder OR NOT target IN_LIST folders OR target IN_LIST may_include_${folder})
        continue()
      endif()
      string(REGEX REPLACE "^include[ \t]*[<\"]" "" header "${include}")
      string(APPEND offences "  src/${file}: includes ${header} (${folder} may not include ${target})\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes against the folders' order:\n${offences}")
endif()
