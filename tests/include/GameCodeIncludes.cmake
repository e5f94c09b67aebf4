# What game code may include, checked with game code's own compiler, flags and include path
# (build/game-code-check/flags.cmake, written by cmake/GameCode.cmake):
#   - a file including public engine and game headers compiles (the flags are game code's);
#   - every third-party header the engine includes, and the other spellings that reach them from
#     /usr/include, fails to compile with the stand-in's message, naming the header;
#   - an engine include that is neither third-party nor allowed below (the standard library, glm,
#     a few POSIX headers) fails the test: a new library needs stand-ins (trubelix_forbid_headers);
#   - game sources include by root-relative paths, never climbing out with "../" or from "/".
# Run as: cmake -DFLAGS=<flags.cmake> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P this
cmake_minimum_required(VERSION 3.25)
include("${FLAGS}")
file(MAKE_DIRECTORY "${WORK_DIR}")

separate_arguments(cmd UNIX_COMMAND "${GAME_CODE_FLAGS}")
foreach(d IN LISTS GAME_CODE_INCLUDES)
  list(APPEND cmd "-I${d}")
endforeach()
foreach(d IN LISTS GAME_CODE_DEFINITIONS)
  list(APPEND cmd "-D${d}")
endforeach()
list(APPEND cmd ${GAME_CODE_OPTIONS} -fsyntax-only)

set(failures "")
set(case 0)
# Compiles `text` as a game source file; sets `rc` and `out` (compiler output) in the caller.
macro(compile_game_code text)
  math(EXPR case "${case} + 1")
  file(WRITE "${WORK_DIR}/case${case}.cpp" "${text}")
  execute_process(COMMAND "${GAME_CODE_COMPILER}" ${cmd} "${WORK_DIR}/case${case}.cpp"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
endmacro()

compile_game_code("#include \"platform/core/World.h\"\n#include \"platform/physics/Physics.h\"\n#include \"game/GameManager.h\"\n#include \"content/Templates.h\"\nint main() { return 0; }\n")
if(NOT rc EQUAL 0)
  string(APPEND failures "public engine and game headers do not compile as game code:\n${out}\n")
endif()

# The engine's own angle-bracket includes.
file(GLOB_RECURSE engine_files "${SOURCE_DIR}/src/platform/*.h" "${SOURCE_DIR}/src/platform/*.cpp")
set(engine_includes "")
foreach(f IN LISTS engine_files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" h "${l}")
    list(APPEND engine_includes "${h}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES engine_includes)
set(allowed_posix fcntl.h pwd.h spawn.h unistd.h)
set(third_party bullet/btBulletDynamicsCommon.h SDL2/SDL.h GL/gl.h stb/stb_truetype.h)
foreach(h IN LISTS engine_includes)
  if(NOT h MATCHES "\\." OR h MATCHES "^(glm|experimental|sys)/" OR h IN_LIST allowed_posix)
    continue()
  endif()
  list(APPEND third_party "${h}")
endforeach()
list(SORT third_party)
foreach(h IN LISTS third_party)
  compile_game_code("#include <${h}>\n")
  string(FIND "${out}" "game code may not include <${h}>;" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    string(APPEND failures "game code including <${h}> was not stopped by its stand-in (exit ${rc}):\n${out}\n")
  endif()
endforeach()

file(GLOB_RECURSE game_files "${SOURCE_DIR}/content/*.h" "${SOURCE_DIR}/content/*.cpp"
  "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/desktop/*.cpp" "${SOURCE_DIR}/tools/*.cpp"
  "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(f IN LISTS game_files)
  if(f MATCHES "^${SOURCE_DIR}/src/platform/")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](/|.*\\.\\./)")
  foreach(l IN LISTS lines)
    string(APPEND failures "${f}: includes by a path outside game code's roots: ${l}\n")
  endforeach()
endforeach()

list(LENGTH third_party n)
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "game code: public headers compile; ${n} third-party headers stopped; no relative climbs")
