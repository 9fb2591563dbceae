# Runs the keyboard-input program; the block and the semaphore are the
# machine's, so every test that makes a YaloSendInput takes the same lock.
yalo_add_qtest(utils_tst_sendinput SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinput.cpp
    LIBS YaloPluginCore RESOURCE_LOCK yalo_sendinput_block TIMEOUT 120)
if(TARGET sendinput)
  add_dependencies(utils_tst_sendinput sendinput)
endif()
