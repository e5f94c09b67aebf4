# The web build (emscripten): the libraries come from scripts/web-deps.sh's cache (Bullet, SDL2 and
# SQLite built from Debian's source packages); OpenAL, WebGL 2 and the file systems are emscripten's.
# Defines the same imported targets the desktop gets from pkg-config, so the engine's CMakeLists
# links them by the same names.
set(TRUBELIX_WEB_DEPS "" CACHE PATH "Folder of the web libraries (printed by scripts/web-deps.sh)")
if(NOT TRUBELIX_WEB_DEPS OR NOT EXISTS "${TRUBELIX_WEB_DEPS}/.complete")
  message(FATAL_ERROR "TRUBELIX_WEB_DEPS must name a complete folder made by scripts/web-deps.sh "
                      "(got '${TRUBELIX_WEB_DEPS}'); ./play --web and ./test set it")
endif()

# Header-only Debian packages (glm, stb) seen through links in the build tree, so the host's
# /usr/include never enters the include path.
set(TRUBELIX_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${TRUBELIX_WEB_HEADERS}")
foreach(dir glm stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${TRUBELIX_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# SDL2's folder goes first as a plain -I: emscripten puts its own SDL 1 headers on the system path.
function(trubelix_web_lib name lib incdir)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(name STREQUAL "PkgConfig::SDL2")
    target_include_directories(${name} BEFORE INTERFACE "${incdir}")
  else()
    target_include_directories(${name} SYSTEM INTERFACE "${incdir}")
  endif()
  if(lib)
    target_link_libraries(${name} INTERFACE "${TRUBELIX_WEB_DEPS}/lib/${lib}")
  endif()
endfunction()
trubelix_web_lib(PkgConfig::BULLET libBullet.a "${TRUBELIX_WEB_DEPS}/include/bullet")
trubelix_web_lib(PkgConfig::SDL2 libSDL2.a "${TRUBELIX_WEB_DEPS}/include/SDL2")
trubelix_web_lib(PkgConfig::SQLITE libsqlite3.a "${TRUBELIX_WEB_DEPS}/include")
trubelix_web_lib(PkgConfig::OPENAL "" "${TRUBELIX_WEB_HEADERS}")
target_link_libraries(PkgConfig::OPENAL INTERFACE -lopenal)
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE "${TRUBELIX_WEB_HEADERS}")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
