# The SSH door: a separate sshd that gives every visitor the conversation on a terminal of its
# own. Installed, never enabled by installing:
#
#   P/lib/dorvish/dorvish-ssh-login          the door account's login shell and forced command
#   P/lib/dorvish/dorvish-ssh-setup          makes the account and the door's host keys (root)
#   P/share/dorvish/ssh/sshd_config          the door's sshd configuration
#   P/lib/systemd/system/dorvish-ssh.service runs that sshd
#   P/share/doc/dorvish/ssh-door.md          how to open the door (contrib/ssh/README.md)
#
# (lib/games/dorvish and share/games/dorvish in the games layout.) The files name each other
# and the program by their installed paths, so they are filled in at install time
# with the prefix actually used, like the units of serving over TCP.
install(CODE "
  set(dorvish_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(dorvish_program_dir \"\${CMAKE_INSTALL_PREFIX}/${DORVISH_PROGRAM_SUBDIR}\")
  set(DORVISH_PROGRAM \"\${dorvish_program_dir}/dorvish\")
  set(DORVISH_SSH_LOGIN \"\${dorvish_program_dir}/dorvish-ssh-login\")
  set(DORVISH_SSH_SETUP \"\${dorvish_program_dir}/dorvish-ssh-setup\")
  set(DORVISH_SSH_CONFIG \"\${CMAKE_INSTALL_PREFIX}/${DORVISH_TEMPLATE_SUBDIR}/ssh/sshd_config\")
  set(dorvish_ssh_files
    dorvish-ssh-login.in \"\${dorvish_root}/${DORVISH_PROGRAM_SUBDIR}/dorvish-ssh-login\" 755
    dorvish-ssh-setup.in \"\${dorvish_root}/${DORVISH_PROGRAM_SUBDIR}/dorvish-ssh-setup\" 755
    sshd_config.in \"\${dorvish_root}/${DORVISH_TEMPLATE_SUBDIR}/ssh/sshd_config\" 644
    dorvish-ssh.service.in \"\${dorvish_root}/lib/systemd/system/dorvish-ssh.service\" 644)
  while(dorvish_ssh_files)
    list(POP_FRONT dorvish_ssh_files source target mode)
    if(mode STREQUAL 755)
      set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    message(STATUS \"Installing: \${target}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/contrib/ssh/\${source}\" \"\${target}\" @ONLY FILE_PERMISSIONS \${permissions})
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
  endwhile()")
install(FILES ${CMAKE_SOURCE_DIR}/contrib/ssh/README.md DESTINATION share/doc/dorvish RENAME ssh-door.md)
