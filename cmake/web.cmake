# Dorvish in a web browser: the dorvish-web command (a shell script that runs the server with
# Debian's python3), the server beside the program, the terminal page, its manual page and an
# example systemd unit (installed, not enabled).
#
#   P/bin/dorvish-web                     finds the rest of the install from its own real path
#   P/lib/dorvish/python/dorvish_web/     the server, a Python package (aiohttp): the page and
#                                         the conversations, its paths in _paths.py
#   P/share/dorvish/web/                  the page, with xterm.js copied from web/node_modules
#   P/lib/systemd/system/dorvish-web.service
#
# The page needs the npm packages of web/package.json (`npm ci` in web/). Without them the
# rest is still built and installed, and dorvish-web says that the page is missing; the Debian
# package (the games layout) is refused instead, so that it never ships a dorvish-web without
# its page.

if(NOT DEFINED DORVISH_BIN_SUBDIR)
  set(DORVISH_WEB_BIN_SUBDIR bin)
else()
  set(DORVISH_WEB_BIN_SUBDIR ${DORVISH_BIN_SUBDIR})
endif()
# The way up from the command's directory to the prefix: one ".." for each part of the path.
string(REGEX REPLACE "[^/]+" ".." DORVISH_BIN_TO_PREFIX "${DORVISH_WEB_BIN_SUBDIR}")

set(DORVISH_WEB_STAGE ${CMAKE_BINARY_DIR}/web)
configure_file(${CMAKE_SOURCE_DIR}/web/dorvish-web.in ${DORVISH_WEB_STAGE}/dorvish-web @ONLY)
install(PROGRAMS ${DORVISH_WEB_STAGE}/dorvish-web DESTINATION ${DORVISH_WEB_BIN_SUBDIR})
# The server's package, with the private files; only its paths are generated. The way up
# from the package's folder to the prefix, likewise.
set(DORVISH_WEB_PACKAGE_SUBDIR ${DORVISH_PROGRAM_SUBDIR}/python/dorvish_web)
string(REGEX REPLACE "[^/]+" ".." DORVISH_PACKAGE_TO_PREFIX "${DORVISH_WEB_PACKAGE_SUBDIR}")
configure_file(${CMAKE_SOURCE_DIR}/web/dorvish_web/_paths.py.in ${DORVISH_WEB_STAGE}/_paths.py @ONLY)
file(GLOB DORVISH_WEB_MODULES_PY CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/dorvish_web/*.py)
install(FILES ${DORVISH_WEB_MODULES_PY} ${DORVISH_WEB_STAGE}/_paths.py DESTINATION ${DORVISH_WEB_PACKAGE_SUBDIR})
dorvish_install_man(dorvish-web.1 1)

# The page: our own files and, from the pinned npm packages, xterm's script and stylesheet,
# the fit add-on and their licences. The glob makes the build notice node_modules appearing.
include(${CMAKE_SOURCE_DIR}/web/page.cmake)
file(GLOB DORVISH_WEB_XTERM CONFIGURE_DEPENDS ${DORVISH_WEB_MODULES}/xterm/lib/xterm.js)
if(DORVISH_WEB_XTERM)
  set(DORVISH_WEB_PAGE ${DORVISH_WEB_STAGE}/page)
  dorvish_page_files(${DORVISH_WEB_PAGE} socket)
  # The page's files include the close codes' table (page.cmake): the page shows its reasons,
  # the server closes with its codes.
  install(DIRECTORY ${DORVISH_WEB_PAGE}/ DESTINATION ${DORVISH_TEMPLATE_SUBDIR}/web)
elseif(DORVISH_GAMES_LAYOUT)
  # The Debian package ships dorvish-web, which without its page could only fail: the package
  # build needs the page's npm packages, fetched before configuring.
  message(FATAL_ERROR "dorvish: the Debian package carries dorvish-web's page, whose terminal comes from npm: "
    "run `(cd web && npm ci)` first, then configure again")
else()
  message(STATUS "dorvish-web page: web/node_modules is missing (npm ci in web/ fetches it); the page is not installed")
endif()

# The unit names the installed command, so it is filled in at install time with the prefix
# actually used, like the units of serving over TCP.
install(CODE "
  set(DORVISH_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(DORVISH_BIN_SUBDIR \"${DORVISH_WEB_BIN_SUBDIR}\")
  set(dorvish_unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/dorvish-web.service\")
  message(STATUS \"Installing: \${dorvish_unit}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/contrib/dorvish-web.service.in\" \"\${dorvish_unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dorvish_unit}\")")
