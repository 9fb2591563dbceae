# The side panel's recognition road against the stand-in service, the POS
# link on loopback, the keyboard-input program and a private cupsd.
yalo_add_qtest(widget_tst_mainwidgetrecognition
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_mainwidgetrecognition.cpp
    LIBS YaloPluginCore TIMEOUT 400)
foreach(program IN ITEMS YALOService sendinput)
  if(TARGET ${program})
    add_dependencies(widget_tst_mainwidgetrecognition ${program})
  endif()
endforeach()
