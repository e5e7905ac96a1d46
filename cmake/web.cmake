# The phone build: the same game compiled with emscripten to WebAssembly, drawn with WebGL2,
# heard through OpenAL on WebAudio, saved in SQLite on an IndexedDB-backed folder. tools/web
# configures it with OT_WEB_PREFIX pointing at the libraries it built from Debian's sources.
#
# Only src/platform/ differs: the frame loop (web_app.cpp takes the place of app.cpp, as the
# browser calls each frame), and a few hooks behind __EMSCRIPTEN__.
set(OT_WEB_PREFIX "" CACHE PATH "Where tools/web installed SDL2, Bullet and SQLite for the web")
if(NOT OT_WEB_PREFIX OR NOT EXISTS "${OT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "OT_WEB_PREFIX must hold the web build's libraries (tools/web builds them)")
endif()
set(P "${OT_WEB_PREFIX}")

file(GLOB_RECURSE OT_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(REMOVE_ITEM OT_PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/app/app.cpp)
file(GLOB_RECURSE OT_CONTENT_SOURCES CONFIGURE_DEPENDS src/content/*.cpp)
set(OT_GAME_SOURCES)
foreach(dir core ride bike world ui services automation)
  file(GLOB_RECURSE s CONFIGURE_DEPENDS src/${dir}/*.cpp)
  list(APPEND OT_GAME_SOURCES ${s})
endforeach()
# The page drives its own loop (web_app.cpp): scripts, recordings and replays are the desktop's.
list(REMOVE_ITEM OT_GAME_SOURCES ${CMAKE_SOURCE_DIR}/src/automation/run_driver.cpp)

# JavaScript exceptions: the game throws only at its edges (bad tables, options). Debian's
# emscripten carries no libraries for WebAssembly's own exceptions.
add_compile_options(-fexceptions)
# A routine hands over to the routine it awaits (and back) by a tail call: WebAssembly's
# tail calls (browsers of 2023 on: Chrome 112, Firefox 121, Safari 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# Coroutines come from libc++ 13's std::experimental (platform/base/std_compat.h), which
# clang 14 marks as going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(ot_platform STATIC ${OT_PLATFORM_SOURCES})
target_include_directories(ot_platform PUBLIC src)
# The prefix's own folders only: emscripten's system headers include an SDL 1 that a plain
# <SDL.h> must not find.
target_include_directories(ot_platform SYSTEM PUBLIC "${P}/include" "${P}/include/SDL2"
  "${P}/include/bullet" "${P}/include/stb")
target_compile_definitions(ot_platform PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
# The game's version, which replays name (another version's replays are refused).
target_compile_definitions(ot_platform PUBLIC OT_VERSION="${PROJECT_VERSION}")
target_link_libraries(ot_platform PUBLIC "${P}/lib/libSDL2.a" "${P}/lib/libBulletDynamics.a"
  "${P}/lib/libBulletCollision.a" "${P}/lib/libLinearMath.a" "${P}/lib/libsqlite3.a")

add_library(ot_game STATIC ${OT_GAME_SOURCES})
target_link_libraries(ot_game PUBLIC ot_platform)
add_library(ot_content STATIC ${OT_CONTENT_SOURCES})
target_link_libraries(ot_content PUBLIC ot_game)

add_executable(overtake src/main.cpp)
target_link_libraries(overtake PRIVATE ot_content)
set_target_properties(overtake PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
set(OT_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(overtake PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
  # The settings tables and the two fonts, at the paths the desktop build reads them from.
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${OT_FONTS}/DejaVuSans.ttf@${OT_FONTS}/DejaVuSans.ttf"
  "--preload-file=${OT_FONTS}/DejaVuSans-Bold.ttf@${OT_FONTS}/DejaVuSans-Bold.ttf"
  "--js-library=${CMAKE_SOURCE_DIR}/web/overtake.js")
set_property(TARGET overtake APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/overtake.js)
# The page beside the game.
add_custom_command(TARGET overtake POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html
  COMMENT "Copying the page beside the game")
