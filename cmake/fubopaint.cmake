# Helpers shared by every folder's CMakeLists.txt.
#
# fp_library(NAME DEPS ...): the static library fp_NAME from every .cpp under
# src/NAME (sub-folders included), public include root src/.
function(fp_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(fp_${name} STATIC ${sources})
    target_include_directories(fp_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(fp_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(fp_${name} INTERFACE)
    target_include_directories(fp_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(fp_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# fp_tests(FOLDER LIBS ...): one test program tests_FOLDER from every .cpp
# under tests/FOLDER, each GoogleTest case registered with CTest under the
# label FOLDER (ctest -L FOLDER). EXCLUDE leaves out sources whose path
# matches (a sub-folder built as its own program).
function(fp_tests folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${folder})
  endif()
  string(REPLACE "/" "_" target tests_${folder})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} fp_test_support GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test files compile in batches: most of a test file's build time goes to
  # the test framework's headers and templates, which a batch shares. Names a
  # test file defines at file scope (helpers, fixtures, constants) therefore
  # live in a namespace of their own or are unique in the folder.
  if(FP_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  endif()
  # Test code is set-up and checks around the libraries' own (optimised)
  # code: -O1 builds it in three quarters of the time.
  target_compile_options(${target} PRIVATE -O1)
  set(test_environment "")
  if(FP_SANITIZE)
    set(test_environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  set(test_properties LABELS ${ARG_LABEL})
  if(test_environment)
    list(APPEND test_properties ENVIRONMENT "${test_environment}")
  endif()
  if(ARG_LABEL STREQUAL "desktop")
    # Each desktop test asks for an X display of its own among those
    # scripts/test.sh starts, so several run at once without meeting.
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/desktop_test_display.sh)
    list(APPEND test_properties RESOURCE_GROUPS displays:1)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${test_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# fp_embed_files(TARGET OUTPUT TABLE COUNT name=path...): adds to TARGET a
# source made at build time from the files (cmake/embed_files.cmake), which
# holds them as the table TABLE of platform::embedded_resource records in
# namespace paint, COUNT its length. A changed file is built in again.
function(fp_embed_files target output table count)
  set(paths "")
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND paths "${path}")
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DTABLE=${table} -DCOUNT=${count} "-DFILES=${ARGN}"
      -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Building ${table} into the executable"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
