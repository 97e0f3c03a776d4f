# Recorded sessions of the serial line (r462xe_recording).
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# Recorded sessions of the serial line: the text format and the recorder (plain C++; the runner
# records, the pty tool and the tests replay).
add_library(r462xe_recording STATIC recording/recording.cpp recording/session_recorder.cpp)
target_link_libraries(r462xe_recording PUBLIC r462xe_rules)
