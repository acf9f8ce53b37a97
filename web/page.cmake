# The page's files, laid out in one folder: used by cmake/web.cmake (the page dorvish-web
# serves) and cmake/wasm.cmake (the static site). `way` is how the page holds the conversation:
# "socket" to dorvish-web's server, or "in-page" with the program in the page itself. The
# terminal comes from the pinned npm packages (npm ci in web/). The socket way also gets the
# table of close codes (the server's reasons for ending a conversation), which the in-page way
# never shows.
set(DORVISH_WEB_MODULES ${CMAKE_SOURCE_DIR}/web/node_modules/@xterm)
function(dorvish_page_files dir way)
  set(DORVISH_PAGE_WAY ${way})
  configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${dir}/index.html @ONLY)
  foreach(file page.css dorvish-web.js)
    configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${dir}/${file} COPYONLY)
  endforeach()
  if(way STREQUAL "socket")
    configure_file(${CMAKE_SOURCE_DIR}/web/close_codes.json ${dir}/close_codes.json COPYONLY)
  endif()
  configure_file(${DORVISH_WEB_MODULES}/xterm/lib/xterm.js ${dir}/xterm.js COPYONLY)
  configure_file(${DORVISH_WEB_MODULES}/xterm/css/xterm.css ${dir}/xterm.css COPYONLY)
  configure_file(${DORVISH_WEB_MODULES}/xterm/LICENSE ${dir}/xterm.LICENSE COPYONLY)
  configure_file(${DORVISH_WEB_MODULES}/addon-fit/lib/addon-fit.js ${dir}/addon-fit.js COPYONLY)
  configure_file(${DORVISH_WEB_MODULES}/addon-fit/LICENSE ${dir}/addon-fit.LICENSE COPYONLY)
endfunction()
