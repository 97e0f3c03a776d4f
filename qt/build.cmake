# The Qt front end: its library, the product and the runner (R462XE_WITH_QT).
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

if(R462XE_WITH_QT)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets SerialPort Network)
  # The sleep inhibitor speaks to logind over D-Bus on Linux, and to the system's own service
  # elsewhere.
  set(R462XE_QT_SYSTEM_LIBS)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
    list(APPEND R462XE_QT_SYSTEM_LIBS Qt6::DBus)
    set(R462XE_QT_SLEEP_INHIBITOR qt/sleep_inhibitor_logind.cpp)
  else()
    set(R462XE_QT_SLEEP_INHIBITOR qt/sleep_inhibitor_system.cpp)
  endif()
  qt_standard_project_setup()

  # The Qt program pieces: the window, QSerialPort, the event loop, message boxes, the window
  # system, the sleep inhibitor, and the program put together. The icons go into every program
  # that shows the window.
  add_library(r462xe_qt STATIC
    qt/display_problem.cpp
    qt/error_log.cpp
    qt/event_loop.cpp
    qt/instance_lock.cpp
    qt/message_boxes.cpp
    qt/program.cpp
    qt/serial_lock_file.cpp
    qt/serial_port.cpp
    qt/timer.cpp
    qt/update_history.cpp
    qt/window.cpp
    qt/window_system.cpp
    ${R462XE_QT_SLEEP_INHIBITOR})
  qt_add_resources(r462xe_qt resources
    PREFIX /
    BASE resources
    FILES resources/icon-16.png resources/icon-32.png resources/icon-48.png)
  target_link_libraries(r462xe_qt PUBLIC r462xe_front_end Qt6::Widgets
    Qt6::SerialPort Qt6::Network ${R462XE_QT_SYSTEM_LIBS})

  # The product: a window, no console on Windows.
  qt_add_executable(r462xe-fwupdate MACOSX_BUNDLE qt/main.cpp)
  target_link_libraries(r462xe-fwupdate PRIVATE r462xe_qt)

  # The runner: its logic (r462xe_runner) on the Qt program.
  qt_add_executable(r462xe-fwupdate-runner qt/runner_main.cpp qt/runner_front_end.cpp)
  target_link_libraries(r462xe-fwupdate-runner PRIVATE r462xe_qt r462xe_runner)
endif()
