# Runs a simulated scale on a socat pty pair and a loopback service.
yalo_add_qtest(widget_tst_scalewidget SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_scalewidget.cpp
    LIBS YaloPluginCore TIMEOUT 300)
# The slow service start runs the stand-in service when it is built.
if(TARGET YALOService)
  add_dependencies(widget_tst_scalewidget YALOService)
endif()
