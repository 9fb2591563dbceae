# Runs a private cupsd and prints to a raw socket printer on loopback.
yalo_add_qtest(utils_tst_sendinputlabel SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinputlabel.cpp
    LIBS YaloPluginCore TIMEOUT 120)
