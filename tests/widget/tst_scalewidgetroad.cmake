# End to end: the stand-in service, a private cupsd with a file-backed printer.
if(TARGET YALOService)
  yalo_add_qtest(widget_tst_scalewidgetroad
      SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_scalewidgetroad.cpp
      LIBS YaloPluginCore
      TIMEOUT 180)
  add_dependencies(widget_tst_scalewidgetroad YALOService)
endif()
