# GoogleTest, every test program and what ctest runs.
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

enable_testing()
# GoogleTest from the system, or built from its sources (R462XE_GTEST_SOURCE, e.g. Debian's
# /usr/src/googletest) where no build of it matches the compiler, as in a cross-build.
set(R462XE_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build instead of the system's")
if(R462XE_GTEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${R462XE_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest 1.11 and later name their targets GTest::... themselves.
  foreach(library gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Virtual-time tests, one binary per subsystem, all on the shared window rig. ctest lists each
# program's tests when it runs (PRE_TEST). In a cross-build it runs them, and lists them, through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows, from the toolchain file), which may take longer
# than the default 5 s when Wine starts cold; without an emulator they are built but not
# registered.
file(GLOB RIG_SOURCES CONFIGURE_DEPENDS tests/virtual/rig/*.cpp)
add_library(r462xe_test_rig STATIC ${RIG_SOURCES})
target_include_directories(r462xe_test_rig PUBLIC tests/virtual)
target_link_libraries(r462xe_test_rig PUBLIC r462xe_sim GTest::gtest GTest::gmock)
set(R462XE_TEST_DISCOVERY ON)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "No emulator for the programs of this cross-build: the tests are not registered")
  set(R462XE_TEST_DISCOVERY OFF)
endif()
# Test programs for Windows write their test list with plain line feeds, as ctest reads it.
set(R462XE_TEST_SYSTEM_SOURCES)
if(WIN32)
  set(R462XE_TEST_SYSTEM_SOURCES tests/windows/plain_line_ends.cpp)
endif()
# The virtual-time tests keep a processor busy from start to end, for milliseconds each. Where
# the real-time tests run too, they take turns at one lock, so that a ctest -j sized for those,
# which mostly wait, runs one of them at a time beside them and leaves the other processors free.
set(R462XE_VIRTUAL_TEST_PROPERTIES LABELS virtual)
if(R462XE_REAL_TIME)
  list(APPEND R462XE_VIRTUAL_TEST_PROPERTIES RESOURCE_LOCK busy_processor)
endif()
foreach(subsystem app serial image identify ports upload campaign recording runner front_end)
  file(GLOB subsystem_tests CONFIGURE_DEPENDS tests/virtual/${subsystem}/*.cpp)
  if(subsystem_tests)
    add_executable(r462xe_${subsystem}_tests ${subsystem_tests} ${R462XE_TEST_SYSTEM_SOURCES})
    target_link_libraries(r462xe_${subsystem}_tests PRIVATE r462xe_test_rig r462xe_front_end
      GTest::gtest_main)
    target_compile_definitions(r462xe_${subsystem}_tests PRIVATE
      R462XE_RECORDINGS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/recordings")
    if(R462XE_TEST_DISCOVERY)
      gtest_discover_tests(r462xe_${subsystem}_tests DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60 PROPERTIES ${R462XE_VIRTUAL_TEST_PROPERTIES})
    endif()
  endif()
endforeach()
# Windows only: the update history's file while a program holds it without sharing it or keeps it
# locked, and the names between the logic's UTF-8 and the system's UTF-16.
if(WIN32)
  target_sources(r462xe_upload_tests PRIVATE tests/windows/record_file_share_test.cpp)
  # The other program that the history's lock must keep out, beside the test program.
  add_executable(record_lock_child tests/windows/record_lock_child.cpp)
  target_link_libraries(record_lock_child PRIVATE r462xe_system)
  target_link_options(record_lock_child PRIVATE -municode)
  add_dependencies(r462xe_upload_tests record_lock_child)
  target_sources(r462xe_image_tests PRIVATE tests/windows/wide_text_test.cpp)
endif()

# End to end under Wine, in real time: the Windows runner against the virtual meter of the Linux
# build (R462XE_METER_SIM), each case on a COM port of its own in the one Wine prefix that
# scripts/test-windows.sh sets up, so that they run side by side. They mostly wait on the line.
set(R462XE_METER_SIM "" CACHE FILEPATH "The Linux build's r462xe-meter-sim, for the tests under Wine")
if(WIN32 AND R462XE_TEST_DISCOVERY AND R462XE_METER_SIM)
  set(com 3)
  # Ctrl+C pressed in the runner's console, by a helper that gives it one.
  add_executable(console_ctrl_c tests/windows/console_ctrl_c.cpp)
  target_link_options(console_ctrl_c PRIVATE -municode)
  foreach(case clean rejected silent update-mode wrong-digest record-replay ctrl-c names)
    add_test(NAME wine_runner_${case}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/wine_runner_e2e.sh ${case} ${com})
    set_tests_properties(wine_runner_${case} PROPERTIES LABELS wine-e2e TIMEOUT 400
      ENVIRONMENT "R462XE_RUNNER=$<TARGET_FILE:r462xe-fwupdate-runner>;R462XE_METER_SIM=${R462XE_METER_SIM};R462XE_CONSOLE_CTRL_C=$<TARGET_FILE:console_ctrl_c>")
    math(EXPR com "${com} + 1")
  endforeach()
  # Searches COM1 to COM16, where the other cases link their meters: it runs alone.
  add_test(NAME wine_runner_above-16
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/wine_runner_e2e.sh above-16 20)
  set_tests_properties(wine_runner_above-16 PROPERTIES LABELS wine-e2e TIMEOUT 400 RUN_SERIAL TRUE
    ENVIRONMENT "R462XE_RUNNER=$<TARGET_FILE:r462xe-fwupdate-runner>;R462XE_METER_SIM=${R462XE_METER_SIM}")
endif()
if(WIN32 AND R462XE_TEST_DISCOVERY)
  # The window's controls as a screen reader, the keys and the tooltips meet them, and the message
  # boxes, under Wine; with the product's resources, its icon and its common controls 6 manifest.
  add_executable(r462xe_win32_window_tests
    tests/windows/win32_message_box_test.cpp
    tests/windows/win32_window_readback_test.cpp
    tests/windows/win32_window_test.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate.rc)
  target_link_libraries(r462xe_win32_window_tests PRIVATE r462xe_win32 GTest::gtest_main)
  # With the virtual-time suites (test preset windows), one at a time: each takes the focus of
  # the one desktop of the Wine prefix.
  gtest_discover_tests(r462xe_win32_window_tests DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60 PROPERTIES LABELS window RESOURCE_LOCK wine_desktop)
  # The serial port's reading of the system's error codes, and device names: with the virtual-time
  # suites.
  add_executable(r462xe_win32_port_tests tests/windows/win32_serial_device_test.cpp)
  target_link_libraries(r462xe_win32_port_tests PRIVATE r462xe_win32 GTest::gtest_main)
  gtest_discover_tests(r462xe_win32_port_tests DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60 PROPERTIES ${R462XE_VIRTUAL_TEST_PROPERTIES})
  # The serial port on a line that echoes, in real time: what its observer is told, and which
  # devices are there. On COM14 and COM15, which no other case links.
  add_executable(r462xe_win32_line_tests tests/windows/win32_serial_line_test.cpp)
  target_link_libraries(r462xe_win32_line_tests PRIVATE r462xe_win32 GTest::gtest_main)
  add_test(NAME wine_serial_line COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/wine_serial_line.sh
    $<TARGET_FILE:r462xe_win32_line_tests> 14 15)
  set_tests_properties(wine_serial_line PROPERTIES LABELS wine-e2e TIMEOUT 120)
  # The installer that scripts/test-windows.sh makes with cpack, installed and uninstalled under
  # Wine in a prefix of its own.
  add_test(NAME wine_installer COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/wine_installer.sh
    ${CMAKE_CURRENT_BINARY_DIR}/r462xe-fwupdate-${PROJECT_VERSION}-win64.exe)
  set_tests_properties(wine_installer PROPERTIES LABELS wine-e2e TIMEOUT 300)
  # The window on a virtual X display of its own with a window manager, in a prefix of its own.
  add_test(NAME wine_window COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/wine_window.sh
    $<TARGET_FILE:r462xe-fwupdate>)
  set_tests_properties(wine_window PROPERTIES LABELS wine-e2e TIMEOUT 300
    ENVIRONMENT "R462XE_METER_SIM=${R462XE_METER_SIM}")
  # The manifest read back from each program's resources: Wine would run them without it.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    foreach(program r462xe-fwupdate r462xe-fwupdate-runner)
      add_test(NAME manifest_${program} COMMAND ${Python3_EXECUTABLE}
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/manifest_check.py $<TARGET_FILE:${program}>)
      set_tests_properties(manifest_${program} PROPERTIES LABELS wine-e2e)
    endforeach()
  endif()
endif()

# The Qt window's widgets, offscreen: what they show of the controls.
if(R462XE_WITH_QT)
  file(GLOB WINDOW_TEST_SOURCES CONFIGURE_DEPENDS tests/window/*.cpp)
  add_executable(r462xe_window_tests ${WINDOW_TEST_SOURCES})
  target_link_libraries(r462xe_window_tests PRIVATE r462xe_qt r462xe_recording GTest::gtest_main)
  if(R462XE_TEST_DISCOVERY)
    gtest_discover_tests(r462xe_window_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS window RESOURCE_LOCK busy_processor
      ENVIRONMENT "XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-state")
  endif()
endif()

# Tests of the virtual meter model itself (the last of them talk to the pty tool).
if(R462XE_REAL_TIME)
  file(GLOB METER_TEST_SOURCES CONFIGURE_DEPENDS tests/meter/*.cpp)
  add_executable(r462xe_meter_tests ${METER_TEST_SOURCES})
  target_include_directories(r462xe_meter_tests PRIVATE tests)
  target_link_libraries(r462xe_meter_tests PRIVATE r462xe_meter GTest::gtest_main)
  add_dependencies(r462xe_meter_tests r462xe-meter-sim)
  gtest_discover_tests(r462xe_meter_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ${R462XE_VIRTUAL_TEST_PROPERTIES})

  # Real-time tests: the real programs over pseudo-terminals, and the benchmark on the same
  # process helpers.
  find_package(Threads REQUIRED)
  add_library(r462xe_e2e_support STATIC tests/e2e/process.cpp tests/e2e/transcript.cpp
    tests/e2e/port_holders.cpp tests/e2e/failure_story.cpp)
  target_include_directories(r462xe_e2e_support PUBLIC tests)
  target_link_libraries(r462xe_e2e_support PUBLIC r462xe_meter Threads::Threads)
  target_compile_definitions(r462xe_e2e_support PUBLIC
    R462XE_BIN_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  file(GLOB E2E_TEST_SOURCES CONFIGURE_DEPENDS tests/e2e/*_test.cpp)
  add_executable(r462xe_e2e_tests ${E2E_TEST_SOURCES})
  target_link_libraries(r462xe_e2e_tests PRIVATE r462xe_e2e_support r462xe_system GTest::gmock
    GTest::gtest_main)
  # The runner's JSON lines are checked against their schema by Debian's Python and its
  # python3-jsonschema (scripts/install-deps.sh); without them those tests fail.
  set(R462XE_PYTHON3 /usr/bin/python3 CACHE FILEPATH "Debian's Python, with python3-jsonschema")
  target_compile_definitions(r462xe_e2e_tests PRIVATE R462XE_PYTHON3="${R462XE_PYTHON3}"
    R462XE_JSON_SCHEMA="${CMAKE_CURRENT_SOURCE_DIR}/docs/runner-json.schema.json"
    R462XE_JSON_LINES_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/json_lines_check.py")
  add_dependencies(r462xe_e2e_tests r462xe-fwupdate r462xe-fwupdate-runner r462xe-meter-sim)
  # They mostly wait on the line, and any of them may run at once: each has its own
  # pseudo-terminals (held until it ends, so that no other test's meter gets a number its runner
  # may still reopen), its own scratch folders (image, XDG_RUNTIME_DIR, TMPDIR, HOME), its own X
  # display (Xvfb picks a free number), and those that read a bus have a private one. No two share
  # a folder, a lock file or a name, so they hold no RESOURCE_LOCK. The test presets run eight at
  # a time, not more: each start of a program takes a processor for a moment, and on a machine of
  # two processors many starts at once hold up the updates beside them, which wait on replies.
  # The programs' update history goes to a folder of the build, never to the user's own; a test
  # that reads the history gives its programs a folder of its own.
  gtest_discover_tests(r462xe_e2e_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS e2e TIMEOUT 300
    ENVIRONMENT "XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-state")

  # The runner's window read through AT-SPI as a screen reader reads it, and a whole update done
  # from the keyboard, on a display and a session bus of its own.
  if(R462XE_WITH_QT)
    add_test(NAME accessible_window COMMAND bash
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/accessibility/accessible_window.sh ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(accessible_window PROPERTIES LABELS e2e TIMEOUT 400)
  endif()

  # The benchmark: run by scripts/bench.sh, not part of the tests.
  add_executable(r462xe_bench EXCLUDE_FROM_ALL bench/bench.cpp)
  target_link_libraries(r462xe_bench PRIVATE r462xe_e2e_support)
  add_dependencies(r462xe_bench r462xe-fwupdate-runner r462xe-meter-sim)
endif()

# The desktop entry's action "Update history", run as a desktop runs it (scripts/check-package.sh
# runs the same check on the packaged entry); the Qt build installs the entry.
if(R462XE_WITH_QT AND R462XE_TEST_DISCOVERY)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME desktop_entry_action COMMAND ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/desktop/desktop_action_check.py
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/r462xe-fwupdate.desktop)
  set_tests_properties(desktop_entry_action PROPERTIES LABELS virtual)
endif()
