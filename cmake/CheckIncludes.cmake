# Fails when an include points the wrong way: the view reads the cache and
# counters only through interfaces of its own, and the platform stand-ins
# know endpoint kinds, not the simulation that serves them.
#   cmake -DVKL_SOURCE_DIR=<tree> -P cmake/CheckIncludes.cmake
# Each rule: a folder, and the include prefix none of its files may name.
set(rules "src/view=src/collect/" "platform=sim/")

set(failures 0)
foreach(rule ${rules})
  string(REPLACE "=" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 prefix)
  file(GLOB_RECURSE files ${VKL_SOURCE_DIR}/${folder}/*.h ${VKL_SOURCE_DIR}/${folder}/*.c
       ${VKL_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT files)
    message(SEND_ERROR "no sources under ${folder}")
    math(EXPR failures "${failures} + 1")
  endif()
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${prefix}")
    foreach(hit ${hits})
      file(RELATIVE_PATH where ${VKL_SOURCE_DIR} ${f})
      message(SEND_ERROR "${where}: ${hit}")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) point the wrong way")
endif()
