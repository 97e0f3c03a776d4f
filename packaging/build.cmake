# Installation, the Windows installer (NSIS), the Debian package and the manual pages.
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# The Windows installer (CPack's NSIS generator, makensis from Debian's nsis, with the template in
# packaging/windows): a 64-bit installer that puts the program, the runner, the notice written for
# the Windows program and an uninstaller into Program Files, with Start menu shortcuts and an
# uninstall entry. It ships no firmware image: that goes beside the program or into
# %LOCALAPPDATA%\r462xe-fwupdate\, the folder of the update history too.
if(WIN32)
  install(TARGETS r462xe-fwupdate r462xe-fwupdate-runner RUNTIME DESTINATION .)
  install(FILES packaging/windows/copyright.txt DESTINATION .)
  set(CPACK_GENERATOR NSIS)
  set(CPACK_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
  set(CPACK_PACKAGE_NAME r462xe-fwupdate)
  set(CPACK_PACKAGE_VENDOR "R462xE service tools")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware updater for R462xE handheld meters")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY r462xe-fwupdate)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY r462xe-fwupdate)
  set(CPACK_PACKAGE_FILE_NAME r462xe-fwupdate-${PROJECT_VERSION}-win64)
  # Shown to be read, not agreed to: no licence has been given.
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/copyright.txt)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  # Without the version: the Start menu folder and the uninstall entry keep their names from one
  # release to the next.
  set(CPACK_NSIS_DISPLAY_NAME "R462xE Firmware Update")
  set(CPACK_NSIS_RUNNER_NAME r462xe-fwupdate-runner.exe)
  set(CPACK_NSIS_INSTALLED_ICON_NAME r462xe-fwupdate.exe)
  # The user's own folder under %LOCALAPPDATA%, which the shortcut "Update history" opens.
  set(CPACK_NSIS_USER_FOLDER r462xe-fwupdate)
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # The programs without the debugging symbols that a RelWithDebInfo build gives them.
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()

# The rest installs the Qt build. return() ends this file, the last of the top level's.
if(NOT R462XE_WITH_QT)
  return()
endif()

# Installation: the program and the runner in their own folder, where the firmware image is put
# beside them; links on the PATH, the icon, a desktop entry, the copyright and the changelog in
# the usual places.
include(GNUInstallDirs)
set(PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/r462xe-fwupdate)
install(TARGETS r462xe-fwupdate r462xe-fwupdate-runner
        RUNTIME DESTINATION ${PROGRAM_DIR} BUNDLE DESTINATION ${PROGRAM_DIR})
foreach(program r462xe-fwupdate r462xe-fwupdate-runner)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${PROGRAM_DIR}/${program}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
endforeach()
# A program in a Debian package carries no compiler comment (.comment) and no .note section:
# stripped for installation, the programs lose those with the symbols.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(program r462xe-fwupdate r462xe-fwupdate-runner)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_DIR}/${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()
# The sizes desktops ask the hicolor theme for, and the drawing itself for any other size.
foreach(size 16 32 48 64 128 256)
  install(FILES resources/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME r462xe-fwupdate.png)
endforeach()
install(FILES resources/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME r462xe-fwupdate.svg)
install(FILES resources/r462xe-fwupdate.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The package's documents as Debian lays them out: the copyright as it is, the changelog
# compressed with gzip -9n (no name or time stamp inside, so the same text gives the same bytes).
set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/r462xe-fwupdate)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog changelog
  COMMAND ${GZIP} -9nf changelog
  DEPENDS packaging/changelog VERBATIM)
add_custom_target(r462xe_changelog ALL DEPENDS changelog.gz)
# The schema of the runner's --json lines, for the programs that read them.
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  docs/runner-json.schema.json DESTINATION ${DOC_DIR})

# The manual pages of both programs, compressed as the changelog.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(MAN_PAGES)
  foreach(program r462xe-fwupdate r462xe-fwupdate-runner)
    add_custom_command(OUTPUT ${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1 ${program}.1
      COMMAND ${GZIP} -9nf ${program}.1
      DEPENDS man/${program}.1 VERBATIM)
    list(APPEND MAN_PAGES ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz)
  endforeach()
  add_custom_target(r462xe_man_pages ALL DEPENDS ${MAN_PAGES})
  install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME r462xe-fwupdate)
set(CPACK_PACKAGE_VENDOR "R462xE service tools")
set(CPACK_PACKAGE_CONTACT "service@example.invalid")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware updater for R462xE handheld meters")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "R462xE service tools <service@example.invalid>")
# Below the summary line, as CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One window that finds an R4621E, R4622E or R4623E meter on its infrared
cable (COM1 to COM16) and sends it the firmware image R462XE_V307_20200521.QF,
which is put into /usr/lib/r462xe-fwupdate/. For a service bench,
r462xe-fwupdate-runner runs the same window unattended, one runner per cable.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
# Programs without the debugging symbols that a RelWithDebInfo build gives them.
set(CPACK_STRIP_FILES ON)
include(CPack)
