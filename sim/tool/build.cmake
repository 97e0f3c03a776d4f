# The virtual meter on a pseudo-terminal, r462xe-meter-sim. Made after the Qt setup
# (qt/build.cmake), as it uses QtCore.
# Included by the top-level CMakeLists.txt: one scope with it, paths relative to the top folder.

if(R462XE_REAL_TIME)
  add_executable(r462xe-meter-sim
    sim/tool/host_line.cpp
    sim/tool/main.cpp
    sim/tool/options.cpp
    sim/tool/realtime_meter.cpp)
  # Its command line goes through QCommandLineParser: QtCore, nothing else of Qt.
  target_link_libraries(r462xe-meter-sim PRIVATE r462xe_replay r462xe_rules Qt6::Core)
  # Without Qt's keywords: `signals` names the POSIX signal set here.
  target_compile_definitions(r462xe-meter-sim PRIVATE QT_NO_KEYWORDS)
endif()
