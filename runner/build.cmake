# The unattended runner's logic (r462xe_runner).
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# The unattended runner's logic: its command line, the presses, the answered message boxes, the
# transcript, the exit status and the session's record. Plain C++ over the front end's interfaces
# (runner/front_end.h), so that every front end runs it alike.
add_library(r462xe_runner STATIC
  runner/json_events.cpp
  runner/record_target.cpp
  runner/run_end.cpp
  runner/runner.cpp
  runner/runner_options.cpp
  runner/session_record.cpp)
target_link_libraries(r462xe_runner PUBLIC r462xe_procedures r462xe_recording)
