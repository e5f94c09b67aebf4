# Game code's view of the tree. Game code (src/ outside src/platform, content/, app/ and the tools
# built on content) compiles against two roots staged under the build folder at configure time, and
# never against src/ or the repository's root:
#   include/engine/platform/<room>/X.h  links to the engine's public headers only
#   include/game/<folder>               links to each game folder (src/game, src/gun, ..., content, app)
# and, first on its path, include/forbidden/: one stand-in for every third-party header the engine
# is built on, each stopping the compile with a message naming what to use instead. Debian puts
# SQLite, OpenAL, epoxy, libsndfile and the others straight in /usr/include, so leaving their folders
# off the path alone does not hide them. Engine sources, tests and benchmarks keep their full view.
set(TRUBELIX_ENGINE_ROOT "${CMAKE_BINARY_DIR}/include/engine")
set(TRUBELIX_GAME_ROOT "${CMAKE_BINARY_DIR}/include/game")
set(TRUBELIX_FORBIDDEN_ROOT "${CMAKE_BINARY_DIR}/include/forbidden")

# Writes `text` to `path` unless the file already holds it (a rewrite would rebuild its users).
function(trubelix_write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# Makes `root` hold exactly the symbolic links given as pairs "<path under root>=<target>": missing
# or wrong links are made, anything else under root is removed. Links that are already right are
# left alone (the build follows links to their targets' times, so remaking them would be harmless,
# but this keeps a reconfigure quiet).
function(trubelix_sync_links root)
  set(wanted)
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} rel)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${pair}" ${from} -1 target)
    list(APPEND wanted "${rel}")
    set(link "${root}/${rel}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" current)
      if(current STREQUAL target)
        continue()
      endif()
      file(REMOVE "${link}")
    elseif(EXISTS "${link}")
      file(REMOVE_RECURSE "${link}")
    endif()
    get_filename_component(dir "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  endforeach()
  # Stale entries: links not wanted any more, then folders left empty. Links to folders are listed
  # as entries, not walked into.
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  foreach(rel IN LISTS present)
    if(NOT rel IN_LIST wanted AND (IS_SYMLINK "${root}/${rel}" OR NOT IS_DIRECTORY "${root}/${rel}"))
      file(REMOVE "${root}/${rel}")
    endif()
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT present ORDER DESCENDING)
  foreach(rel IN LISTS present)
    if(IS_DIRECTORY "${root}/${rel}" AND NOT IS_SYMLINK "${root}/${rel}")
      file(GLOB inside "${root}/${rel}/*")
      if(NOT inside)
        file(REMOVE_RECURSE "${root}/${rel}")
      endif()
    endif()
  endforeach()
endfunction()

# Stages the engine root: links to the headers under src/platform that are not private. Private
# are the ones named *Internal.h and the ones listed in `private` (paths relative to src/platform);
# a listed header that does not exist is an error, so a rename cannot make a private header public.
# Records both lists (paths relative to src/platform) in the global properties
# TRUBELIX_ENGINE_PUBLIC_HEADERS and TRUBELIX_ENGINE_PRIVATE_HEADERS.
function(trubelix_stage_engine_root platform_dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PRIVATE")
  foreach(p IN LISTS arg_PRIVATE)
    if(NOT EXISTS "${platform_dir}/${p}")
      message(FATAL_ERROR "${p} is listed as a private engine header but src/platform/${p} does not exist")
    endif()
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${platform_dir}" "${platform_dir}/*.h")
  list(SORT headers)
  set(public)
  set(private)
  set(links)
  foreach(h IN LISTS headers)
    if(h MATCHES "Internal\\.h$" OR h IN_LIST arg_PRIVATE)
      list(APPEND private "${h}")
      continue()
    endif()
    list(APPEND public "${h}")
    list(APPEND links "platform/${h}=${platform_dir}/${h}")
  endforeach()
  trubelix_sync_links("${TRUBELIX_ENGINE_ROOT}" ${links})
  set_property(GLOBAL PROPERTY TRUBELIX_ENGINE_PUBLIC_HEADERS ${public})
  set_property(GLOBAL PROPERTY TRUBELIX_ENGINE_PRIVATE_HEADERS ${private})
endfunction()

# Stages the game root: one link per game folder (every folder of src/ but platform, then content
# and app), so "game/GameManager.h" and "content/Scene0.h" resolve without src/ or the repository's
# root on the path.
function(trubelix_stage_game_root)
  file(GLOB src_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*")
  set(links)
  foreach(d IN LISTS src_dirs)
    get_filename_component(n "${d}" NAME)
    if(IS_DIRECTORY "${d}" AND NOT n STREQUAL "platform")
      list(APPEND links "${n}=${d}")
    endif()
  endforeach()
  list(APPEND links "content=${CMAKE_SOURCE_DIR}/content" "app=${CMAKE_SOURCE_DIR}/app")
  trubelix_sync_links("${TRUBELIX_GAME_ROOT}" ${links})
endfunction()

# Adds stand-ins under include/forbidden/ for one third-party library:
#   MESSAGE  what game code should use instead
#   NAMES    header paths as they are included (always stood in for, found or not)
#   IN <dir> [PREFIX <p>] [GLOB <patterns>]  every header under <dir> matching the patterns
#            (default *.h, at any depth), stood in for as <p>/<path>, or as <path> without PREFIX;
#            repeatable (a folder given twice, with and without a prefix, gets both spellings);
#            folders that do not exist are skipped.
# Each stand-in is `#error "game code may not include <X>; MESSAGE"`, and nothing else, except
# under TRUBELIX_FORBIDDEN_PROBE (the build's check of game code's path, checks/), where it only
# marks that it was reached: the real header is never included either way.
# Appends the names to the global property TRUBELIX_FORBIDDEN_HEADERS.
function(trubelix_forbid_headers)
  set(message "")
  set(names)
  set(dir "")
  set(prefix "")
  set(globs "")
  set(state "")
  # The trailing IN closes the last folder group.
  foreach(a IN LISTS ARGN ITEMS IN)
    if(a MATCHES "^(MESSAGE|NAMES|IN|PREFIX|GLOB)$")
      if(a STREQUAL "IN" AND dir)
        if(NOT globs)
          set(globs "*.h")
        endif()
        if(IS_DIRECTORY "${dir}")
          foreach(g IN LISTS globs)
            file(GLOB_RECURSE found RELATIVE "${dir}" "${dir}/${g}")
            foreach(f IN LISTS found)
              if(prefix)
                list(APPEND names "${prefix}/${f}")
              else()
                list(APPEND names "${f}")
              endif()
            endforeach()
          endforeach()
        endif()
        set(dir "")
        set(prefix "")
        set(globs "")
      endif()
      set(state "${a}")
    elseif(state STREQUAL "MESSAGE")
      set(message "${a}")
    elseif(state STREQUAL "NAMES")
      list(APPEND names "${a}")
    elseif(state STREQUAL "IN")
      set(dir "${a}")
    elseif(state STREQUAL "PREFIX")
      set(prefix "${a}")
    elseif(state STREQUAL "GLOB")
      list(APPEND globs "${a}")
    else()
      message(FATAL_ERROR "trubelix_forbid_headers: unexpected argument '${a}'")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  string(REPLACE "\"" "'" message "${message}")
  foreach(n IN LISTS names)
    set(text "// Stands in for <${n}>, which game code may not include (cmake/GameCode.cmake).\n#ifdef TRUBELIX_FORBIDDEN_PROBE\n#define TRUBELIX_FORBIDDEN_REACHED 1\n#else\n#error \"game code may not include <${n}>; ${message}\"\n#endif\n")
    trubelix_write_if_changed("${TRUBELIX_FORBIDDEN_ROOT}/${n}" "${text}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TRUBELIX_FORBIDDEN_HEADERS ${names})
endfunction()

# Marks `target` as game code: the forbidden stand-ins first on its own path (not passed on, so
# tests linking it keep their view), the game root on its and its users' paths. The engine root
# comes with the platform target.
function(trubelix_game_code target)
  target_include_directories(${target} BEFORE PRIVATE "${TRUBELIX_FORBIDDEN_ROOT}")
  target_include_directories(${target} PUBLIC "${TRUBELIX_GAME_ROOT}")
endfunction()

# The build's check of game code's view, `game_code_check`: an object library compiled as game code
# (so with game code's exact flags), in every build, the browser's included. It compiles
#   - each public engine header on its own (the public root is self-contained: public headers
#     include only public headers, and each includes what it uses);
#   - one file that includes every stand-in under TRUBELIX_FORBIDDEN_PROBE and fails unless each
#     was the one found (no third-party header is reachable past its stand-in), and fails if any
#     private engine header or engine source can be found, under any spelling.
# The stand-ins' own messages are checked by the test game_code_includes (tests/include/).
function(trubelix_add_game_code_check)
  get_property(public GLOBAL PROPERTY TRUBELIX_ENGINE_PUBLIC_HEADERS)
  get_property(private GLOBAL PROPERTY TRUBELIX_ENGINE_PRIVATE_HEADERS)
  get_property(forbidden GLOBAL PROPERTY TRUBELIX_FORBIDDEN_HEADERS)
  set(platform_dir "${CMAKE_SOURCE_DIR}/src/platform")
  file(GLOB_RECURSE engine_sources CONFIGURE_DEPENDS RELATIVE "${platform_dir}" "${platform_dir}/*.cpp")
  set(dir "${CMAKE_BINARY_DIR}/game-code-check")
  set(sources)
  foreach(h IN LISTS public)
    string(REGEX REPLACE "\\.h$" ".cpp" cpp "${dir}/public/${h}")
    trubelix_write_if_changed("${cpp}" "#include \"platform/${h}\"\n")
    list(APPEND sources "${cpp}")
  endforeach()

  set(text "// Game code's path: every third-party header resolves to its stand-in; no private engine\n")
  string(APPEND text "// header and no engine source can be found. Made by cmake/GameCode.cmake.\n")
  string(APPEND text "#define TRUBELIX_FORBIDDEN_PROBE\n")
  foreach(n IN LISTS forbidden)
    string(APPEND text "#include <${n}>\n#ifndef TRUBELIX_FORBIDDEN_REACHED\n"
      "#error \"game code reaches the real <${n}> past its stand-in\"\n#endif\n#undef TRUBELIX_FORBIDDEN_REACHED\n")
  endforeach()
  foreach(f IN LISTS private engine_sources)
    # As under src/, under src/platform/, under its room and bare; a room spelling that is also a
    # game file (engine and game both have audio/, ui/ and services/) is the game's to use.
    get_filename_component(name "${f}" NAME)
    set(spellings "platform/${f}" "src/platform/${f}" "${f}" "${name}")
    list(REMOVE_DUPLICATES spellings)
    foreach(sp IN LISTS spellings)
      if(EXISTS "${TRUBELIX_GAME_ROOT}/${sp}")
        continue()
      endif()
      string(APPEND text "#if __has_include(\"${sp}\")\n"
        "#error \"game code can find the engine's private file ${f} (as ${sp})\"\n#endif\n")
    endforeach()
  endforeach()
  trubelix_write_if_changed("${dir}/Reach.cpp" "${text}")
  list(APPEND sources "${dir}/Reach.cpp")

  add_library(game_code_check OBJECT ${sources})
  target_link_libraries(game_code_check PRIVATE platform)
  trubelix_game_code(game_code_check)
  trubelix_warnings(game_code_check)
  # The game's executable waits for it, so every build that makes the game runs the check.
  add_dependencies(trubelix game_code_check)
  # What the test of the stand-ins' messages compiles with: game code's include path and flags.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  file(GENERATE OUTPUT "${dir}/flags.cmake" CONTENT
"set(GAME_CODE_COMPILER [==[${CMAKE_CXX_COMPILER}]==])
set(GAME_CODE_FLAGS [==[${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_CXX20_STANDARD_COMPILE_OPTION}]==])
set(GAME_CODE_INCLUDES [==[$<TARGET_PROPERTY:game_code_check,INCLUDE_DIRECTORIES>]==])
set(GAME_CODE_DEFINITIONS [==[$<TARGET_PROPERTY:game_code_check,COMPILE_DEFINITIONS>]==])
set(GAME_CODE_OPTIONS [==[$<TARGET_PROPERTY:game_code_check,COMPILE_OPTIONS>]==])
")
endfunction()
