# The virtual meter, the meter that replays a recording, and the simulated world of the tests.
# The virtual meter on a pseudo-terminal is in sim/tool/build.cmake.
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# The virtual meter: one model, reached in process (virtual time) or over a pseudo-terminal (real
# time). It is written apart from the updater and shares none of its code.
add_library(r462xe_meter STATIC sim/meter/meter.cpp sim/meter/meter_protocol.cpp)
target_include_directories(r462xe_meter PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# The meter that plays a recording back.
add_library(r462xe_replay STATIC sim/recording/replay_meter.cpp)
target_link_libraries(r462xe_replay PUBLIC r462xe_recording r462xe_meter)

# The simulated world of the tests: virtual clock, virtual ports, recording controls, and the
# runner's front end there (no Qt).
add_library(r462xe_sim STATIC
  sim/scheduler.cpp
  sim/sim_platform.cpp
  sim/sim_runner_front_end.cpp
  sim/sim_serial_port.cpp
  sim/sim_update_history.cpp
  sim/virtual_line.cpp
  sim/world.cpp)
target_link_libraries(r462xe_sim PUBLIC r462xe_procedures r462xe_meter r462xe_replay r462xe_runner)
