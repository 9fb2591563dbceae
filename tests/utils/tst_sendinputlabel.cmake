# Runs a private cupsd and prints to a raw socket printer on loopback; makes
# YaloSendInput objects, which mark the machine's keyboard-input block.
yalo_add_qtest(utils_tst_sendinputlabel SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinputlabel.cpp
    LIBS YaloPluginCore RESOURCE_LOCK yalo_sendinput_block TIMEOUT 120)
