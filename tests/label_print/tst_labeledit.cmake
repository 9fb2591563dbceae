# Runs a private cupsd for the test print to a raw socket printer on loopback.
yalo_add_qtest(label_print_tst_labeledit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_labeledit.cpp
    LIBS YaloPluginCore TIMEOUT 120)
