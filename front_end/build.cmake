# What every front end does alike, whatever its toolkit: wiring Form1 to the toolkit's events,
# running the window's handlers, counting nested dispatches, the file-backed update history, the
# sleep refusal said once.
add_library(r462xe_front_end STATIC
  front_end/file_update_history.cpp
  front_end/form_events.cpp
  front_end/handler_runner.cpp)
target_link_libraries(r462xe_front_end PUBLIC r462xe_procedures r462xe_system)
