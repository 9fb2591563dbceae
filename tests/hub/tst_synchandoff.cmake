# The real hub with a keyboard-input program and a private cupsd.
yalo_add_qtest(hub_tst_synchandoff SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_synchandoff.cpp LIBS YaloPluginCore)
if(TARGET sendinput)
  add_dependencies(hub_tst_synchandoff sendinput)
endif()
