# End to end: learning and recognition through the stand-in service.
if(TARGET YALOService)
  yalo_add_qtest(thread_tst_recognitionroad
      SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_recognitionroad.cpp
      LIBS YaloPluginCore
      TIMEOUT 120)
  add_dependencies(thread_tst_recognitionroad YALOService)
endif()
