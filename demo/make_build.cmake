# Writes the demo's XML build (cmake -P): TEMPLATE (demo/build/Demo.xml.in) with every line
# "<!--#include NAME.xml-->" replaced by the file NAME.xml of FRAGMENTS (fragments may include others), and every
# "@script:NAME@" by the Base64 text of the assembled script SCRIPTS/NAME.b64. The result goes to OUTPUT, written
# only when it changed so that what depends on it is not rebuilt for nothing.
# A fragment or script that is missing stops the build with its name: a silently empty scene plays as a black
# screen, which is much harder to trace back.
cmake_minimum_required(VERSION 3.18)
foreach(required TEMPLATE FRAGMENTS SCRIPTS OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_build.cmake needs -D${required}=...")
  endif()
endforeach()

# Includes nest (a fragment can include a fragment); depth keeps a file that includes itself from looping.
function(expand_includes text_var depth)
  if(depth GREATER 8)
    message(FATAL_ERROR "Demo build: includes nest deeper than 8 (does a fragment include itself?)")
  endif()
  set(text "${${text_var}}")
  string(REGEX MATCHALL "<!--#include [A-Za-z0-9_.-]+-->" includes "${text}")
  list(REMOVE_DUPLICATES includes)
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "<!--#include ([A-Za-z0-9_.-]+)-->" "\\1" name "${include}")
    set(fragment_file "${FRAGMENTS}/${name}")
    if(NOT EXISTS "${fragment_file}")
      message(FATAL_ERROR "Demo build: the included fragment ${fragment_file} does not exist")
    endif()
    file(READ "${fragment_file}" fragment)
    math(EXPR inner "${depth} + 1")
    expand_includes(fragment ${inner})
    string(REPLACE "${include}" "${fragment}" text "${text}")
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${TEMPLATE}" build)
expand_includes(build 0)

string(REGEX MATCHALL "@script:[A-Za-z0-9_]+@" placeholders "${build}")
list(REMOVE_DUPLICATES placeholders)
foreach(placeholder IN LISTS placeholders)
  string(REGEX REPLACE "@script:([A-Za-z0-9_]+)@" "\\1" name "${placeholder}")
  set(script_file "${SCRIPTS}/${name}.b64")
  if(NOT EXISTS "${script_file}")
    message(FATAL_ERROR "Demo build: no script ${name} (demo/scripts/${name}.vsa) for ${placeholder}")
  endif()
  file(READ "${script_file}" base64)
  string(STRIP "${base64}" base64)
  string(REPLACE "${placeholder}" "${base64}" build "${build}")
endforeach()

set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL build)
  file(WRITE "${OUTPUT}" "${build}")
endif()
