# Runs the keyboard-input program, on a block of the test's own.
yalo_add_qtest(utils_tst_sendinput SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinput.cpp
    LIBS YaloPluginCore TIMEOUT 120)
if(TARGET sendinput)
  add_dependencies(utils_tst_sendinput sendinput)
endif()
