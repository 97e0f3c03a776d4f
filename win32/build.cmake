# The native Win32 front end: its library, the product and the runner, with their icon,
# version information and manifest (Windows).
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# The native Windows front end (win32/): the window, the serial port, the event loop, Timer1, the
# message boxes, the instance lock and the sleep inhibitor on the Win32 API, and the product on it,
# a static window program with its icon, version information and manifest.
if(WIN32)
  enable_language(RC)
  add_library(r462xe_win32 STATIC
    win32/error_log.cpp
    win32/event_loop.cpp
    win32/folder_links.cpp
    win32/instance_lock.cpp
    win32/message_boxes.cpp
    win32/message_window.cpp
    win32/port_tooltips.cpp
    win32/program.cpp
    win32/program_path.cpp
    win32/serial_device.cpp
    win32/serial_port.cpp
    win32/text_progress_bar.cpp
    win32/timer.cpp
    win32/window.cpp
    win32/window_system.cpp)
  # The wide (UTF-16) functions, and Windows 10's calls for the dots per inch of each monitor.
  target_compile_definitions(r462xe_win32 PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
    WINVER=0x0A00 _WIN32_WINNT=0x0A00)
  # The image's SHA-256 for the update history comes from the system (bcrypt).
  target_link_libraries(r462xe_win32 PUBLIC r462xe_front_end comctl32 gdi32 bcrypt
    shell32)

  # The version as Windows shows it: 3.07 is 3.7.0.0.
  math(EXPR R462XE_VERSION_MINOR_NUMBER "${PROJECT_VERSION_MINOR} + 0")
  set(R462XE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${R462XE_VERSION_MINOR_NUMBER},0,0")
  set(R462XE_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${R462XE_VERSION_MINOR_NUMBER}.0.0")
  # The icon from the drawings in resources/, at every size, each image as its PNG file: the
  # resource script lists the images and writes the icon's directory from their sizes.
  set(R462XE_ICON_IMAGES "")
  set(R462XE_ICON_DIRECTORY "")
  set(R462XE_ICON_FILES "")
  set(image 0)
  foreach(side 16 32 48 64 128 256)
    set(png ${CMAKE_CURRENT_SOURCE_DIR}/resources/icon-${side}.png)
    file(SIZE ${png} png_bytes)
    math(EXPR image "${image} + 1")
    math(EXPR width_and_height "(${side} % 256) * 257")
    string(APPEND R462XE_ICON_IMAGES "${image} 3 \"${png}\"\n")
    string(APPEND R462XE_ICON_DIRECTORY ",\n  ${width_and_height}, 0, 1, 32, ${png_bytes}L, ${image}")
    list(APPEND R462XE_ICON_FILES ${png})
  endforeach()
  set(R462XE_ICON_COUNT ${image})
  set(R462XE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate.manifest)
  configure_file(win32/r462xe-fwupdate.manifest.in ${R462XE_MANIFEST} @ONLY)
  # Each program its own script: the same icon and manifest (the runner's name has "update" in
  # it too, and its boxes are task dialogs), its own name and description.
  set(R462XE_RC_NAME r462xe-fwupdate)
  set(R462XE_RC_DESCRIPTION "Firmware updater for R462xE handheld meters")
  configure_file(win32/r462xe-fwupdate.rc.in r462xe-fwupdate.rc @ONLY)
  set(R462XE_RC_NAME r462xe-fwupdate-runner)
  set(R462XE_RC_DESCRIPTION "Firmware updater for R462xE handheld meters, run unattended")
  configure_file(win32/r462xe-fwupdate.rc.in r462xe-fwupdate-runner.rc @ONLY)
  # A drawing changed without changing its size still gives a new script, and a new program.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${R462XE_ICON_FILES})
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate.rc
    ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate-runner.rc PROPERTIES
    OBJECT_DEPENDS "${R462XE_ICON_FILES};${R462XE_MANIFEST}")

  # The product: a window, no console; nothing beside it but the firmware image.
  add_executable(r462xe-fwupdate WIN32 win32/main.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate.rc)
  target_link_libraries(r462xe-fwupdate PRIVATE r462xe_win32)
  if(MINGW)
    # wWinMain: the command line in UTF-16.
    target_link_options(r462xe-fwupdate PRIVATE -municode)
  endif()

  # The runner: its logic (r462xe_runner) on the Win32 program; a console program, whose
  # transcript goes to standard output.
  add_executable(r462xe-fwupdate-runner win32/runner_main.cpp win32/runner_front_end.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate-runner.rc)
  target_link_libraries(r462xe-fwupdate-runner PRIVATE r462xe_win32 r462xe_runner)
  if(MINGW)
    target_link_options(r462xe-fwupdate-runner PRIVATE -municode)
  endif()
endif()
