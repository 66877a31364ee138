# The WebAssembly build (Emscripten, configured by scripts/build --web into
# build-web/): the same engine, game and scenes, with the platform services that
# sit on SDL2, libcurl, libpng/libjpeg and EGL replaced by the browser's (web/).
# It writes the page, its script, the module and the packed assets.

enable_language(C)
set(CRADLE_SQLITE_DIR "${CMAKE_SOURCE_DIR}/tests/web/node_modules/better-sqlite3/deps/sqlite3" CACHE PATH
    "folder holding SQLite's amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${CRADLE_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLite's amalgamation is not in ${CRADLE_SQLITE_DIR}: run scripts/setup (npm ci in tests/web)")
endif()
# Debian's header-only libraries, linked one by one into a folder of their own
# (the system's include folder holds the host's C library, not the browser's).
set(WEB_HEADERS "${CMAKE_BINARY_DIR}/headers")
file(MAKE_DIRECTORY "${WEB_HEADERS}")
foreach(h nlohmann tiny_gltf.h stb)
  if(NOT EXISTS "/usr/include/${h}")
    message(FATAL_ERROR "/usr/include/${h} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${h}" "${WEB_HEADERS}/${h}" SYMBOLIC)
endforeach()

# Exceptions are caught (the JSON library reports by them), and routines hand
# over to each other by tail calls (symmetric transfer).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions> -mtail-call)
add_link_options(-fexceptions -mtail-call)

# SQLite without threads or extensions. Its write-ahead log keeps its index in
# the heap (exclusive locking), as there is no shared memory between pages. The
# compiled library is kept in the user's cache under the hash of its source and
# flags, so a fresh clone does not compile it again.
set(WEB_SQLITE_DEFINES SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_LOCKING_MODE=1)
set(WEB_SQLITE_OPTIONS -O2 -w)
file(SHA256 "${CRADLE_SQLITE_DIR}/sqlite3.c" WEB_SQLITE_HASH)
string(SHA256 WEB_SQLITE_HASH "${WEB_SQLITE_HASH};${WEB_SQLITE_DEFINES};${WEB_SQLITE_OPTIONS};${EMSCRIPTEN_VERSION}")
string(SUBSTRING "${WEB_SQLITE_HASH}" 0 16 WEB_SQLITE_HASH)
if(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
  set(WEB_CACHE "$ENV{XDG_CACHE_HOME}/cradle")
elseif(DEFINED ENV{HOME} AND IS_ABSOLUTE "$ENV{HOME}")
  set(WEB_CACHE "$ENV{HOME}/.cache/cradle")
endif()
set(WEB_SQLITE_CACHED "${WEB_CACHE}/web_sqlite-${WEB_SQLITE_HASH}.a")
if(WEB_CACHE AND EXISTS "${WEB_SQLITE_CACHED}")
  add_library(web_sqlite STATIC IMPORTED)
  set_target_properties(web_sqlite PROPERTIES IMPORTED_LOCATION "${WEB_SQLITE_CACHED}")
else()
  add_library(web_sqlite STATIC "${CRADLE_SQLITE_DIR}/sqlite3.c")
  target_compile_options(web_sqlite PRIVATE ${WEB_SQLITE_OPTIONS})
  target_compile_definitions(web_sqlite PRIVATE ${WEB_SQLITE_DEFINES})
  if(WEB_CACHE)
    add_custom_command(TARGET web_sqlite POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${WEB_CACHE}"
      COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:web_sqlite>" "${WEB_SQLITE_CACHED}")
  endif()
endif()
target_include_directories(web_sqlite SYSTEM INTERFACE "${CRADLE_SQLITE_DIR}")

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  engine/*.cpp sdk/*.cpp game/*.cpp frontend/*.cpp ads/*.cpp crosspromo/*.cpp web/platform/*.cpp web/page/*.cpp)
# What the browser provides instead: downloads, image decoding, the window and
# its context, the mixer and SDL_ttf.
list(FILTER WEB_SOURCES EXCLUDE REGEX
  "/engine/platform/(http|image_decoder)\\.cpp$|/engine/render/(window|sdl_library|mixer_audio|ttf_font_face)\\.cpp$|/engine/render/gpu/offscreen_context\\.cpp$")
foreach(f driver driver_ads driver_keys driver_objects driver_platform driver_screenshot command_line parse session)
  list(APPEND WEB_SOURCES "${CMAKE_SOURCE_DIR}/app/${f}.cpp")
endforeach()

add_executable(cradle ${WEB_SOURCES})
# <coroutine> comes from web/include: the toolchain's library lacks it.
target_include_directories(cradle PRIVATE "${CMAKE_SOURCE_DIR}/web/include" "${CMAKE_SOURCE_DIR}")
target_include_directories(cradle SYSTEM PRIVATE "${WEB_HEADERS}" "${WEB_HEADERS}/stb")
target_compile_definitions(cradle PRIVATE CRADLE_SOURCE_DIR="" CRADLE_WEB TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE)
set_source_files_properties(engine/anim/tiny_gltf_parser.cpp PROPERTIES COMPILE_OPTIONS "-w")
target_compile_options(cradle PRIVATE -Wno-deprecated-declarations)
target_link_libraries(cradle PRIVATE web_sqlite)
set(CRADLE_PACKED "${CMAKE_BINARY_DIR}/cradle.data")
target_link_options(cradle PRIVATE
  -sUSE_WEBGL2=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sEXPORTED_FUNCTIONS=_main,_cradle_command,_cradle_data_ready,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS
  -sMODULARIZE=0 -sEXIT_RUNTIME=0
  -lidbfs.js
  "--preload-file=${CMAKE_SOURCE_DIR}/scenes@/scenes"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${CMAKE_SOURCE_DIR}/config@/config"
  # The desktop's font from Debian's fonts-dejavu-core, with its licence.
  "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
  "--preload-file=/usr/share/doc/fonts-dejavu-core/copyright@/assets/fonts/LICENSE-DejaVu.txt"
  -sFETCH=1
  "--js-library=${CMAKE_SOURCE_DIR}/web/platform/cpu_instancing.js")
set_target_properties(cradle PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/platform/cpu_instancing.js")

# The page and its files beside the module.
foreach(f index.html cradle-page.js)
  configure_file("${CMAKE_SOURCE_DIR}/web/page/${f}" "${CMAKE_BINARY_DIR}/${f}" COPYONLY)
endforeach()
configure_file(/usr/share/doc/fonts-dejavu-core/copyright "${CMAKE_BINARY_DIR}/LICENSE-DejaVu.txt" COPYONLY)
