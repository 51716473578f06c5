# Runs include_directions.cmake on small made-up source trees and checks
# that it passes or names the offending file and include.
#
#   cmake -DCHECKER=<include_directions.cmake> -DWORK_DIR=<scratch folder> -P include_directions_test.cmake

cmake_minimum_required(VERSION 3.25)

# file | line in it | what the checker's output must contain ("" = it passes)
set(cases
  "image/layer/layer_view.h|#include \"brush/brush_shape.h\"|src/image/layer/layer_view.h: includes brush/brush_shape.h (image may not include brush)"
  "foundation/geometry/area.h|#include <image/tile/tile_size.h>|src/foundation/geometry/area.h: includes image/tile/tile_size.h"
  "platform/core/clock.cpp|  #  include \"foundation/tasks/task_pool.h\"|src/platform/core/clock.cpp: includes foundation/tasks/task_pool.h"
  "formats/psd_reader.cpp|#include \"ui/control.h\"|(formats may not include ui)"
  "tools/brush_tool.h|#include \"views/canvas_view.h\"|(tools may not include views)"
  "app/app_main.cpp|#include \"panels/layer_panel.h\"|(app may not include panels)"
  "widgets/button.h|#include \"platform/core/clock.h\"|src/widgets/: a folder with no place in the include order"
  "brush/engine/stroke.cpp|#include \"image/document/pic.h\"|"
  "panels/layer_panel.cpp|#include \"app/app_main.h\"|"
  "dialogs/set_panel_object.cpp|#include \"panels/set_list.h\"|"
  "panels/set_list.cpp|#include \"dialogs/set_form.h\"|(panels may not include dialogs)"
  "views/canvas_view.cpp|#include \"tools/brush_tool.h\"|"
  "image/layer/layer.cpp|#include \"layer/layer_node.h\"|"
  "image/layer/layer.cpp|// #include of brush/ headers is not allowed here|"
)

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(LENGTH fields count)
  set(expect "")
  if(count GREATER 2)
    list(GET fields 2 expect)
  endif()

  set(tree "${WORK_DIR}/case_${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "#pragma once\n${line}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECKER}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(APPEND out "${err}")

  if(expect STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "case ${index} (${file}: ${line}) should pass:\n${out}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "case ${index} (${file}: ${line}) should fail\n")
  else()
    string(FIND "${out}" "${expect}" at)
    if(at EQUAL -1)
      string(APPEND failures "case ${index} (${file}: ${line}) should say \"${expect}\":\n${out}\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
