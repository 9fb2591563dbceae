# The client against the stand-in service running as a child process; the
# scale emulator is fed with frames built by the scale tests' fixtures.
if(TARGET YALOService AND TARGET YaloScale)
  yalo_add_qtest(thread_tst_servicelink
      SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_servicelink.cpp
              ${CMAKE_SOURCE_DIR}/tests/YaloScale/scalefixtures.cpp
      LIBS YaloPluginCore YaloScale
      TIMEOUT 120)
  target_include_directories(thread_tst_servicelink PRIVATE ${CMAKE_SOURCE_DIR}/tests/YaloScale)
  add_dependencies(thread_tst_servicelink YALOService)
endif()
