# The whole-system suites, beside the unit and end-to-end tests: each one CTest test under a
# label of its own, so that `ctest -N` lists them all and `ctest -L LABEL` runs one.
#
#   tcp   the TCP doors: the socat recipe and the service's command (tests/door/run)
#   farm  three hosts behind HAProxy in network namespaces (tests/farm/run; root)
#   ssh   the SSH door's own sshd and Debian's ssh client (tests/ssh/door_test.py; root)
#   web   dorvish-web: its rules (tests/web/run-server-unit, also in the plain test run), its
#         command line and attacks (tests/web/run-server-suites), its page in chromium
#   site  the page in chromium: the static site (the browser build in DORVISH_WASM_BUILD), both
#         ways in, axe-core, offline (tests/web/run-page-suite)
#   ship  man pages, install, the Debian package and lintian, a short benchmark (tests/ship/run)
#
# Each runs through tests/suite, which skips it (status 77, one line saying why) unless
# DORVISH_SUITES=1 is set and its root rights, commands and built pieces are there: the
# README's test command stays as fast as the unit suite everywhere, and .ci/run, after
# installing what each needs, runs them by label.
set(DORVISH_WASM_BUILD ${CMAKE_SOURCE_DIR}/build-wasm CACHE PATH "The browser build the site suite tests (emcmake cmake -B ...)")
set(dorvish_suite ${CMAKE_SOURCE_DIR}/tests/suite)

# dorvish_suite(NAME LABEL TIMEOUT CHECKS... -- COMMAND...): one suite, run from the source tree.
function(dorvish_suite name label timeout)
  add_test(NAME ${name} COMMAND ${dorvish_suite} ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout} SKIP_RETURN_CODE 77 RUN_SERIAL ON)
endfunction()

dorvish_suite(suite.tcp tcp 600 --tool socat --tool python3
  -- tests/door/run ${CMAKE_BINARY_DIR})
dorvish_suite(suite.farm farm 600 --root --tool ip --tool haproxy --tool socat --tool python3
  -- tests/farm/run ${CMAKE_BINARY_DIR})
dorvish_suite(suite.ssh ssh 900 --root --file /usr/sbin/sshd --tool ssh --tool unshare --tool setpriv
  --install ${CMAKE_BINARY_DIR} -- /usr/bin/python3 tests/ssh/door_test.py @PREFIX@)
# dorvish-web: its rules (Python's unittest, seconds, no network: run with the unit tests
# whenever Debian's python3 is there), its command line and the attacks on it (node, against an
# install), and the page through it in chromium.
add_test(NAME web.server-rules COMMAND ${CMAKE_SOURCE_DIR}/tests/web/run-server-unit)
set_tests_properties(web.server-rules PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 120)
dorvish_suite(suite.web-server web 900 -- tests/web/run-server-suites ${CMAKE_BINARY_DIR})
dorvish_suite(suite.web-browser web 900 --tool node --tool chromium --python aiohttp --file web/node_modules
  --install ${CMAKE_BINARY_DIR}
  -- env DORVISH_WEB_PREFIX=@PREFIX@ DORVISH_WEB_OUT=${CMAKE_BINARY_DIR} node --test tests/web/browser_test.mjs)
# The page's suites in chromium, each built and installed by its own runner: the static site,
# the page's two ways in, axe-core and the accessibility tree, the site offline.
foreach(page_suite site ways access offline)
  dorvish_suite(suite.site-${page_suite} site 900
    -- tests/web/run-page-suite ${page_suite} ${CMAKE_BINARY_DIR} ${DORVISH_WASM_BUILD})
endforeach()
# The package carries dorvish-web's page, whose terminal comes from npm (.ci/web-checks runs
# npm ci first).
dorvish_suite(suite.ship ship 900 --tool mandoc --tool lintian --tool dpkg-deb --tool readelf --tool file
  --file web/node_modules
  -- tests/ship/run)
