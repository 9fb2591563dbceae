# Makes YaloSendInput objects, which mark the machine's keyboard-input block.
yalo_add_qtest(utils_tst_sendinputnetwork SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinputnetwork.cpp
    LIBS YaloPluginCore RESOURCE_LOCK yalo_sendinput_block TIMEOUT 60)
