# Makes the static site's service worker from web/service-worker.js, run by the build once the
# site's files are in place (cmake/wasm.cmake):
#
#   cmake -DSITE=build-wasm/site -DTEMPLATE=web/service-worker.js -P web/site-worker.cmake
#
# The build's name is a digest of every file of the site, names and contents, so any change
# to any of them (the program, the page, the data) makes a new worker with a new cache, and
# the browser takes the new version as a whole.
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names service-worker.js)
list(SORT names)
set(digests "")
set(quoted "'./'")
foreach(name IN LISTS names)
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND quoted ", '${name}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 DORVISH_SITE_BUILD)
set(DORVISH_SITE_FILES "${quoted}")
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
