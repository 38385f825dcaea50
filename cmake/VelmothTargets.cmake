# Helpers that keep each directory's CMakeLists short.

# velmoth_add_library(NAME DIR [EXCLUDE regex...])
# A static library of every .cpp below DIR (recursive), with the project root on the include path.
function(velmoth_add_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# velmoth_add_test(name SOURCES files... LIBS libs... [LABELS labels...])
# One GoogleTest executable; its tests are listed when ctest runs, so building needs no display.
function(velmoth_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(name STREQUAL "NAME")
    # Also take the keyword form: velmoth_add_test(NAME exe SOURCES ...).
    list(GET ARG_UNPARSED_ARGUMENTS 0 name)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/leak_check_at_end.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmoth_platform GTest::gtest GTest::gmock GTest::gtest_main
    Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VELMOTH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMOTH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  velmoth_discover_tests(${name} LABELS ${ARG_LABELS})
endfunction()

# velmoth_discover_tests(target [LABELS labels...] [PROPERTIES name value...])
# The target's GoogleTest cases as tests, listed when ctest runs. Every label sticks: the discovery script
# flattens its property list, so a list of labels handed to it would split into stray property names; the
# labels are set instead by a script of their own that ctest reads after the cases are listed.
function(velmoth_discover_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS;PROPERTIES" ${ARGN})
  set(properties)
  if(ARG_PROPERTIES)
    set(properties PROPERTIES ${ARG_PROPERTIES})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_LIST ${target}_TESTS
    ${properties})
  if(ARG_LABELS)
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${label_script}
      "if(${target}_TESTS)\n"
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
  endif()
endfunction()

# velmoth_add_fuzzer(name SOURCES files... LIBS libs... CORPUS dir)
# A libFuzzer target; ctest replays its seed corpus once so CI stays quick.
function(velmoth_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(name STREQUAL "NAME")
    list(GET ARG_UNPARSED_ARGUMENTS 0 name)
  endif()
  if(NOT VELMOTH_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  file(GLOB seeds CONFIGURE_DEPENDS ${ARG_CORPUS}/*)
  if(NOT seeds)
    # Without input files libFuzzer would start fuzzing for ever instead of replaying.
    message(WARNING "${name}: no seeds in ${ARG_CORPUS}; its replay test is left out")
    return()
  endif()
  add_test(NAME ${name}.replay COMMAND ${name} -timeout=20 ${seeds})
  set_tests_properties(${name}.replay PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
