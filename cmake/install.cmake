# What `cmake --install` puts in place, below CMAKE_INSTALL_PREFIX (a distribution's paths:
# games/ for the binary, man/man6 for the manual): the program, its manual page, the desktop
# entry, the icon theme's PNGs, the AppStream metadata, bash completion, the screensaver's hack
# and its settings file, and the licence with the font's acknowledgement. Included by
# CMakeLists.txt after the targets are defined.

set(QV_GAMES_DIR "games" CACHE STRING "Where the binary goes, below the prefix")
# The screensaver daemon runs its hacks from this folder and reads their settings files from
# the other; both are fixed by the daemon, not by the build.
set(QV_HACK_DIR "libexec/xscreensaver" CACHE STRING "Where screensaver hacks go, below the prefix")
set(QV_HACK_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config"
    CACHE STRING "Where screensaver hacks' settings files go, below the prefix")

# The manual page and the metadata carry the version; they are made from templates.
# QV_RELEASE_DATE is set beside the version in CMakeLists.txt.
configure_file(man/quorvane.6.in ${CMAKE_BINARY_DIR}/man/quorvane.6 @ONLY)
configure_file(data/org.quorvane.quorvane.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/org.quorvane.quorvane.metainfo.xml @ONLY)

install(TARGETS quorvane RUNTIME DESTINATION ${QV_GAMES_DIR})
install(FILES ${CMAKE_BINARY_DIR}/man/quorvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/org.quorvane.quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Where bash-completion looks for a command's completion: named after the command.
install(FILES data/quorvane.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME quorvane)
install(FILES ${CMAKE_BINARY_DIR}/data/org.quorvane.quorvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS QV_ICON_SIZES)
  install(FILES ${QV_ICON_DIR}/${size}x${size}/quorvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES LICENSE data/FONTS DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The hack is the binary itself, by a relative link: the daemon starts it with --root.
file(RELATIVE_PATH QV_HACK_TARGET "/prefix/${QV_HACK_DIR}" "/prefix/${QV_GAMES_DIR}/quorvane")
install(CODE "
  set(hack_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QV_HACK_DIR}\")
  file(MAKE_DIRECTORY \"\${hack_dir}\")
  message(STATUS \"Installing: \${hack_dir}/quorvane -> ${QV_HACK_TARGET}\")
  file(CREATE_LINK \"${QV_HACK_TARGET}\" \"\${hack_dir}/quorvane\" SYMBOLIC)
")
install(FILES data/quorvane.xml DESTINATION ${QV_HACK_CONFIG_DIR})
