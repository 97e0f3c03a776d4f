# The system's calls (r462xe_system).
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# The system's calls, each a plain C++ file per system that the build picks here, with a stub
# where a system lacks the feature. The front ends link what they need.
if(WIN32)
  set(R462XE_SYSTEM_SOURCES system/stub/device_access.cpp system/stub/folder_facts.cpp
    system/windows/keep_awake.cpp system/stub/display.cpp system/windows/end_signals.cpp
    system/stub/write_signals.cpp
    system/windows/user_data_folders.cpp system/windows/user_state_folder.cpp
    system/windows/record_file.cpp system/windows/local_time.cpp system/windows/system_error.cpp
    system/windows/serial_ports.cpp)
elseif(APPLE)
  set(R462XE_SYSTEM_SOURCES system/posix/device_access.cpp system/posix/folder_facts.cpp
    system/macos/keep_awake.cpp system/stub/display.cpp system/posix/end_signals.cpp
    system/posix/write_signals.cpp
    system/stub/user_data_folders.cpp system/stub/user_state_folder.cpp
    system/posix/record_file.cpp system/posix/local_time.cpp system/posix/serial_lock.cpp
    system/stub/process_name.cpp system/stub/serial_ports.cpp)
else()
  # Linux keeps the computer awake through logind, which the Qt front end reaches over D-Bus.
  set(R462XE_SYSTEM_SOURCES system/posix/device_access.cpp system/posix/folder_facts.cpp
    system/stub/keep_awake.cpp system/linux/display.cpp system/posix/end_signals.cpp
    system/posix/write_signals.cpp
    system/linux/user_data_folders.cpp system/linux/user_state_folder.cpp
    system/posix/record_file.cpp system/posix/local_time.cpp system/posix/serial_lock.cpp
    system/linux/process_name.cpp system/linux/serial_ports.cpp)
endif()
add_library(r462xe_system STATIC system/record_file.cpp ${R462XE_SYSTEM_SOURCES})
target_link_libraries(r462xe_system PUBLIC r462xe_rules)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Whether the X display answers, asked through the X library itself.
  find_library(R462XE_XCB xcb REQUIRED)
  target_link_libraries(r462xe_system PRIVATE ${R462XE_XCB})
endif()
if(APPLE)
  target_link_libraries(r462xe_system PUBLIC "-framework IOKit" "-framework CoreFoundation")
endif()
if(WIN32)
  # The known folders (shell32), the memory they are handed over in (ole32), and the registry
  # that lists the serial ports (advapi32).
  target_link_libraries(r462xe_system PUBLIC shell32 ole32 advapi32)
endif()
