# Dorvish in the page itself: the program compiled to WebAssembly with Emscripten, and the page
# around it, as one folder of static files that any static host can serve.
#
#   emcmake cmake -S . -B build-wasm && cmake --build build-wasm
#
#   build-wasm/site/               the whole site: copy it to any static host
#     index.html page.css dorvish-web.js   the page (the same page dorvish-web serves)
#     xterm.js xterm.css addon-fit.js      the terminal, from web/node_modules (npm ci in web/)
#     dorvish.js dorvish.wasm              the program, with src/platform/browser.cc as its platform
#     Dorvish.dat ai_words.dat Dorvish.Nam the data files and the name file's template
#     service-worker.js                    keeps the site offline, its cache named by a digest
#                                          of every other file (web/site-worker.cmake)
#
# The target `scripted-site` makes build-wasm/scripted-site/, the same site with a clock that
# starts at the same moment every run (src/platform/scripted_clock.cc), for comparing its
# output byte for byte with the native program built the same way: in a native build, the
# target `dorvish_scripted` makes build/scripted/dorvish.

if(NOT EMSCRIPTEN)
  add_executable(dorvish_scripted EXCLUDE_FROM_ALL src/dorvish_main.cc src/platform/posix.cc
                                                   src/platform/scripted_clock.cc)
  target_link_libraries(dorvish_scripted PRIVATE dorvish_core)
  set_target_properties(dorvish_scripted PROPERTIES OUTPUT_NAME dorvish RUNTIME_OUTPUT_DIRECTORY
                                                    ${CMAKE_BINARY_DIR}/scripted)
  # Its word file beside it, copied again whenever it changes.
  configure_file(${CMAKE_SOURCE_DIR}/data/ai_words.dat ${CMAKE_BINARY_DIR}/scripted/ai_words.dat COPYONLY)
  return()
endif()

include(${CMAKE_SOURCE_DIR}/web/page.cmake)
if(NOT EXISTS ${DORVISH_WEB_MODULES}/xterm/lib/xterm.js)
  message(FATAL_ERROR "dorvish site: web/node_modules is missing; run `npm ci` in web/ first (the page's terminal comes from there)")
endif()

# Emscripten's JavaScript optimiser runs under node and needs Debian's acorn, which a node that
# is not Debian's own finds only through NODE_PATH: every link is run with it set.
set(DORVISH_NODE_PATH "$ENV{NODE_PATH}")
if(EXISTS /usr/share/nodejs/acorn)
  string(PREPEND DORVISH_NODE_PATH "/usr/share/nodejs:")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${DORVISH_NODE_PATH}")

# Small rather than fast (a visitor downloads it) and no debug information in what ships.
add_compile_options(-Os -g0)

file(GLOB_RECURSE DORVISH_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cc)
list(FILTER DORVISH_CORE_SOURCES EXCLUDE REGEX "/src/platform/(posix|browser|scripted)(_clock)?\\.cc$|/src/[a-z_]+_main\\.cc$|/src/tools/")
add_library(dorvish_core STATIC ${DORVISH_CORE_SOURCES})
target_include_directories(dorvish_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
set_source_files_properties(src/driver/command_line.cc PROPERTIES COMPILE_DEFINITIONS DORVISH_VERSION="${PROJECT_VERSION}")

# The module: created by the page as createDorvish({dorvishPage}), one module per conversation.
# Asyncify lets the one wait for a key give the page back its event loop. The memory is fixed,
# so the free-memory figure the program shows is all the module can have. No file system: the
# page hands over the files (browser.cc).
set(DORVISH_WASM_LINK_OPTIONS
  -Os -g0 -sMODULARIZE=1 -sEXPORT_NAME=createDorvish -sENVIRONMENT=web -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sFILESYSTEM=0 -sINITIAL_MEMORY=16777216
  -sALLOW_MEMORY_GROWTH=0 -sTOTAL_STACK=1048576)

# One site folder: the module, the page (told to run the program in the page) and the data.
function(dorvish_site name dir clock_source)
  add_executable(${name} src/dorvish_main.cc src/platform/browser.cc ${clock_source})
  target_link_libraries(${name} PRIVATE dorvish_core)
  target_link_options(${name} PRIVATE ${DORVISH_WASM_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME dorvish RUNTIME_OUTPUT_DIRECTORY ${dir})
  dorvish_page_files(${dir} in-page)
  foreach(file Dorvish.dat ai_words.dat Dorvish.Nam)
    configure_file(${CMAKE_SOURCE_DIR}/data/${file} ${dir}/${file} COPYONLY)
  endforeach()
  # Made again whenever the program or any file the site copies changes.
  file(GLOB page_sources ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css)
  add_custom_command(OUTPUT ${dir}/service-worker.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${dir} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js
            -P ${CMAKE_SOURCE_DIR}/web/site-worker.cmake
    DEPENDS ${name} ${page_sources} ${CMAKE_SOURCE_DIR}/web/site-worker.cmake
            ${CMAKE_SOURCE_DIR}/data/Dorvish.dat ${CMAKE_SOURCE_DIR}/data/ai_words.dat ${CMAKE_SOURCE_DIR}/data/Dorvish.Nam
    COMMENT "The service worker of ${dir}" VERBATIM)
  # ARGN: ALL for the site that every build makes.
  add_custom_target(${name}_worker ${ARGN} DEPENDS ${dir}/service-worker.js)
endfunction()

dorvish_site(dorvish ${CMAKE_BINARY_DIR}/site src/platform/browser_clock.cc ALL)
dorvish_site(dorvish_scripted ${CMAKE_BINARY_DIR}/scripted-site src/platform/scripted_clock.cc)
set_target_properties(dorvish_scripted PROPERTIES EXCLUDE_FROM_ALL ON)
add_custom_target(scripted-site DEPENDS dorvish_scripted dorvish_scripted_worker)
