# Layers 1 and 2: the rules and the procedures, the program's version header, and the fuzz
# build's targets, with which that build ends.
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

# Layer 1, the rules: pure functions of what crosses the wire or the disk. No window, no shared
# state, no Qt.
add_library(r462xe_rules STATIC
  identify/eligibility_rule.cpp
  identify/idn_reply.cpp
  identify/serial_value.cpp
  image/image_checksum.cpp
  image/image_reader.cpp
  image/image_transform.cpp
  ports/port_finding_rule.cpp
  ports/port_list_text.cpp
  ports/search_progress_text.cpp
  serial/line_settings.cpp
  serial/serial_lock_rule.cpp
  text/c_quote.cpp
  text/json_text.cpp
  text/leading_number.cpp
  ui/lock_folder.cpp
  upload/update_failure.cpp
  upload/update_progress.cpp
  upload/record_keeping.cpp
  upload/update_history.cpp
  upload/upload_protocol.cpp)
# The program's version, from the project's, in a header of the build.
configure_file(app/program_version.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/app/program_version.h
  @ONLY)
target_include_directories(r462xe_rules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/generated)

if(R462XE_FUZZ)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS tests/fuzz/*_fuzz.cpp)
  foreach(source ${FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE r462xe_rules)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
  # Ends this file; the top level stops here too.
  return()
endif()

# Layer 2, the procedures: `Form1`, its shared state and its procedures, on the rules. Plain C++;
# the window, the port, the clock and event dispatching only through the interfaces in
# ui/platform.h, ui/controls.h and serial/serial_port.h.
add_library(r462xe_procedures STATIC
  app/close_rule.cpp
  app/failure_message.cpp
  app/form1.cpp
  app/form_load.cpp
  identify/check_idn.cpp
  identify/eligibility_check.cpp
  identify/send_idn.cpp
  identify/show_identity.cpp
  image/load_image.cpp
  ports/auto_search.cpp
  ports/open_listed_port.cpp
  ports/port_choice.cpp
  ports/finding_notes.cpp
  ports/port_list.cpp
  ports/port_probing.cpp
  serial/comm_event_handler.cpp
  serial/port_reading.cpp
  serial/serial_port.cpp
  serial/wait_seconds.cpp
  ui/controls.cpp
  upload/attempt_history.cpp
  upload/update_phase.cpp
  upload/upload_start_stop.cpp
  upload/upload_timer.cpp)
target_link_libraries(r462xe_procedures PUBLIC r462xe_rules)
