# Writes a C++ source that carries files inside the executable, so that the
# file under resources/ is the only copy anyone edits. Run as a build step:
#   cmake -DOUTPUT=out.cpp -DTABLE=table -DCOUNT=table_count
#         -DFILES=name=path;name=path... -P embed_files.cmake
# The source defines, in namespace paint, the table
#   const platform::embedded_resource TABLE[] = {{"name", bytes, size}, ...};
#   const std::size_t COUNT;  // its length
foreach(required OUTPUT TABLE COUNT FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_files.cmake needs -D${required}=...")
  endif()
endforeach()

string(REPEAT "[0-9a-f]" 32 line_of_hex)
set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} name)
  math(EXPR path_start "${equals} + 1")
  string(SUBSTRING "${entry}" ${path_start} -1 path)
  file(READ "${path}" hex HEX)
  # Sixteen bytes a line.
  string(REGEX REPLACE "(${line_of_hex})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " hex "${hex}")
  string(REPLACE ", \n" ",\n    " hex "${hex}")
  string(REGEX REPLACE "[ \n]+$" "" hex "${hex}")
  get_filename_component(file_name "${path}" NAME)
  string(APPEND arrays "// ${file_name}\nconst unsigned char ${TABLE}_${index}[] = {\n    ${hex}\n};\n")
  string(APPEND rows "    {\"${name}\", ${TABLE}_${index}, sizeof ${TABLE}_${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Made by cmake/embed_files.cmake from files under resources/ at build time.
#include <cstddef>

#include \"platform/core/embedded_resources.h\"

namespace paint {

namespace {

${arrays}
}  // namespace

extern const platform::embedded_resource ${TABLE}[] = {
${rows}};
extern const std::size_t ${COUNT} = sizeof ${TABLE} / sizeof ${TABLE}[0];

}  // namespace paint
")
# Rewritten only when it changes, so an unchanged table is not compiled again.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
