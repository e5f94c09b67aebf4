# The web build's link of the game and the site folder: our own page (web/index.html), emscripten's
# JS loader, the wasm and the data file (the sounds and the two fonts), copied into
# TRUBELIX_WEB_SITE (build/web) as a folder of static files any web host serves.
set(TRUBELIX_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the web build's site folder goes")
set(TRUBELIX_FONTS /usr/share/fonts/truetype/dejavu)
set(WEB_SRC "${CMAKE_SOURCE_DIR}/web")

set_target_properties(trubelix PROPERTIES SUFFIX ".js")
target_link_options(trubelix PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The frame loop keeps its C++ stack while the browser runs between frames.
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=131072
  "-sASYNCIFY_IMPORTS=['__asyncjs__trubelix_wait_frame','__asyncjs__trubelix_yield']"
  -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','IDBFS']"
  "SHELL:--pre-js ${WEB_SRC}/pre.js"
  "SHELL:--js-library ${WEB_SRC}/library_trubelix.js"
  # The game's data folder, laid out as the desktop's (platform::GameDataDir finds it at /game; /data is the store's IndexedDB mount).
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/assets/sounds@/game/sounds"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/assets/music@/game/music"
  "SHELL:--preload-file ${TRUBELIX_FONTS}/DejaVuSans.ttf@/game/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${TRUBELIX_FONTS}/DejaVuSans-Bold.ttf@/game/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET trubelix APPEND PROPERTY LINK_DEPENDS "${WEB_SRC}/pre.js" "${WEB_SRC}/library_trubelix.js")

# The site folder, remade when the game or any page file changes (web_site is what the preset builds).
file(GLOB WEB_ICONS CONFIGURE_DEPENDS "${WEB_SRC}/icons/*.png")
set(WEB_PAGE_FILES "${WEB_SRC}/index.html" "${WEB_SRC}/page.js" "${WEB_SRC}/manifest.webmanifest")
add_custom_command(OUTPUT "${TRUBELIX_WEB_SITE}/sw.js"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TRUBELIX_WEB_SITE}/icons"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          "$<TARGET_FILE_DIR:trubelix>/trubelix.js" "$<TARGET_FILE_DIR:trubelix>/trubelix.wasm"
          "$<TARGET_FILE_DIR:trubelix>/trubelix.data" ${WEB_PAGE_FILES} "${TRUBELIX_WEB_SITE}/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_ICONS} "${TRUBELIX_WEB_SITE}/icons/"
  COMMAND ${CMAKE_COMMAND} -DSITE=${TRUBELIX_WEB_SITE} -DSOURCE=${WEB_SRC}/sw.js.in
          -P "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
  DEPENDS trubelix ${WEB_PAGE_FILES} ${WEB_ICONS} "${WEB_SRC}/sw.js.in" "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
  COMMENT "Site folder ${TRUBELIX_WEB_SITE}")
add_custom_target(web_site ALL DEPENDS "${TRUBELIX_WEB_SITE}/sw.js")
