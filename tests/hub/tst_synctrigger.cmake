# The real hub with scale readers on a socat pty, a keyboard-input program and
# a private cupsd.
yalo_add_qtest(hub_tst_synctrigger SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_synctrigger.cpp LIBS YaloPluginCore)
if(TARGET sendinput)
  add_dependencies(hub_tst_synctrigger sendinput)
endif()
