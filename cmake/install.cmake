# Install rules and the Debian package.
#
#   cmake --install build --prefix P   lays out
#     P/lib/dorvish/dorvish          the program
#     P/lib/dorvish/ai_words.dat     its word file, looked for beside the program's real path
#     P/lib/dorvish/dorvish-door     one conversation in a fresh private working directory
#     P/bin/dorvish                  a relative symbolic link to the program
#     P/share/dorvish/               templates of Dorvish.Nam and Dorvish.dat to copy into a
#                                    working directory
#     P/share/man/man6/dorvish.6.gz  (and man1/dorvish-check.1.gz with the checker)
#     P/lib/systemd/system/          socket-activation units, not enabled by installing
#     P/share/doc/dorvish/           README, the examples of serving over TCP, copyright and
#                                    changelog.gz
#
# The Debian package is a game, and Debian keeps games apart: a build configured with
# -DDORVISH_GAMES_LAYOUT=ON puts the user commands in P/games, the program's private files in
# P/lib/games/dorvish and the templates in P/share/games/dorvish; everything else stays where it
# was. `cpack -G DEB` in such a build makes the package under /usr, and refuses to package any
# other build. The layout is chosen when configuring because the program and the checker carry
# it compiled in (the missing-file report names the installed template; the checker finds the
# program's word file).
if(DORVISH_GAMES_LAYOUT)
  set(DORVISH_BIN_SUBDIR games)                 # user commands (links to the program)
  set(DORVISH_PROGRAM_SUBDIR lib/games/dorvish)  # the program and its word file
  set(DORVISH_TEMPLATE_SUBDIR share/games/dorvish)
else()
  set(DORVISH_BIN_SUBDIR bin)
  set(DORVISH_PROGRAM_SUBDIR lib/dorvish)
  set(DORVISH_TEMPLATE_SUBDIR share/dorvish)
endif()

# The fatal report for a missing data file finds the installed templates from the program's
# own path, so the hint is right for whatever prefix the tree is installed under.
target_compile_definitions(dorvish_core PRIVATE
  DORVISH_PROGRAM_SUBDIR="${DORVISH_PROGRAM_SUBDIR}"
  DORVISH_TEMPLATE_SUBDIR="${DORVISH_TEMPLATE_SUBDIR}")
# Installed, the checker finds the program's word file through the program's directory.
target_compile_definitions(dorvish_checker PRIVATE DORVISH_PROGRAM_SUBDIR="${DORVISH_PROGRAM_SUBDIR}")
if(TARGET dorvish_tests)
  target_compile_definitions(dorvish_tests PRIVATE
    DORVISH_PROGRAM_SUBDIR="${DORVISH_PROGRAM_SUBDIR}"
    DORVISH_TEMPLATE_SUBDIR="${DORVISH_TEMPLATE_SUBDIR}")
  # The guest conversation's test lays out an installed tree of its own.
  target_compile_definitions(dorvish_e2e_tests PRIVATE
    DORVISH_PROGRAM_SUBDIR="${DORVISH_PROGRAM_SUBDIR}"
    DORVISH_TEMPLATE_SUBDIR="${DORVISH_TEMPLATE_SUBDIR}")
endif()

install(TARGETS dorvish RUNTIME DESTINATION ${DORVISH_PROGRAM_SUBDIR})
# One conversation in a fresh private directory, for socat's EXEC: and sshd's ForceCommand; it
# finds the program beside itself and the templates from its own path.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/src/tools/dorvish-door DESTINATION ${DORVISH_PROGRAM_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/ai_words.dat DESTINATION ${DORVISH_PROGRAM_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/Dorvish.Nam ${CMAKE_SOURCE_DIR}/data/Dorvish.dat
        DESTINATION ${DORVISH_TEMPLATE_SUBDIR})

# bin/dorvish -> ../lib/dorvish/dorvish (games/dorvish -> ../lib/games/dorvish/dorvish). Made
# in the build tree and installed as a link, so it stays relative (the installed tree can be
# moved) and lands in the package as a link. Both command folders sit right under the prefix.
set(DORVISH_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${DORVISH_LINK_DIR})
file(CREATE_LINK ../${DORVISH_PROGRAM_SUBDIR}/dorvish ${DORVISH_LINK_DIR}/dorvish SYMBOLIC)
install(FILES ${DORVISH_LINK_DIR}/dorvish DESTINATION ${DORVISH_BIN_SUBDIR})

# Man pages, compressed as Debian keeps them (gzip -n: no name or time stamp, so the package
# is reproducible).
find_program(DORVISH_GZIP gzip)
function(dorvish_install_man page section)
  if(DORVISH_GZIP)
    set(packed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${DORVISH_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/man/${page} > ${packed}
      DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
    add_custom_target(man-${page} ALL DEPENDS ${packed})
    install(FILES ${packed} DESTINATION share/man/man${section})
  else()
    install(FILES ${CMAKE_SOURCE_DIR}/man/${page} DESTINATION share/man/man${section})
  endif()
endfunction()
dorvish_install_man(dorvish.6 6)

# The checker (cmake/checker.cmake, read before this file) and its manual page.
install(TARGETS dorvish-check RUNTIME DESTINATION ${DORVISH_BIN_SUBDIR})
dorvish_install_man(dorvish-check.1 1)

# Serving over TCP: the systemd units name the installed program and templates, so they are
# filled in at install time with the prefix actually used (`--prefix`, or /usr for the package).
install(CODE "
  set(DORVISH_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(DORVISH_BIN_SUBDIR ${DORVISH_BIN_SUBDIR})
  set(DORVISH_TEMPLATE_SUBDIR ${DORVISH_TEMPLATE_SUBDIR})
  set(dorvish_unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  foreach(unit dorvish.socket dorvish@.service)
    message(STATUS \"Installing: \${dorvish_unit_dir}/\${unit}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/contrib/\${unit}.in\" \"\${dorvish_unit_dir}/\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dorvish_unit_dir}/\${unit}\")
  endforeach()")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/dorvish)
install(FILES ${CMAKE_SOURCE_DIR}/contrib/README.md DESTINATION share/doc/dorvish
        RENAME serving-over-tcp.md)

# The licence in Debian's machine-readable form, and the changelog compressed as Debian keeps
# it (gzip -9n, as the man pages).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/dorvish)
if(DORVISH_GZIP)
  set(DORVISH_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${DORVISH_CHANGELOG_GZ}
    COMMAND ${DORVISH_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${DORVISH_CHANGELOG_GZ}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${DORVISH_CHANGELOG_GZ})
  install(FILES ${DORVISH_CHANGELOG_GZ} DESTINATION share/doc/dorvish)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/changelog DESTINATION share/doc/dorvish)
endif()
# What lintian is told to accept in the package, each entry with its reason.
if(DORVISH_GAMES_LAYOUT)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/dorvish.lintian-overrides DESTINATION share/lintian/overrides
          RENAME dorvish)
endif()

# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME dorvish)
set(CPACK_PACKAGE_VENDOR "Dorvish developers")
set(CPACK_PACKAGE_CONTACT "Dorvish developers <maintainers@dorvish.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "moody, sarcastic, gossiping therapist to chat with")
# The package's long description; CPack puts the summary above it and indents its lines.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Dorvish is a console chat program: type English at its prompt and a moody,"
  "sarcastic therapist answers every line, from a reply-rule engine, from an"
  "editable keyword file, with gossip stories made up from a word database, or"
  "with questions of its own that it will nag about until they are answered."
  "It remembers the last user's name between runs and works the same on a"
  "terminal, over a pipe or over a TCP connection (systemd units included).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# socat serves Dorvish over TCP; dorvish-web's server runs on python3-aiohttp (with Debian's
# python3). The program itself needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-aiohttp, socat")
# The SSH door runs Debian's sshd, but only once the operator opens it (dorvish-ssh-setup): a
# Recommends would install and start the machine's own sshd with every copy of the game.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openssh-server")
# Debian wants directories 0755 and no group-writable files whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only a games-layout build makes the package (see the top of this file).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/dorvish-cpack.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
set(dorvish_games_layout "@DORVISH_GAMES_LAYOUT@")
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT dorvish_games_layout)
  message(FATAL_ERROR "dorvish: the Debian package needs the games layout: "
    "cmake -S @CMAKE_SOURCE_DIR@ -B build-deb -DDORVISH_GAMES_LAYOUT=ON, then cpack -G DEB in build-deb")
endif()
]])
include(CPack)
