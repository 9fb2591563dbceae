yalo_add_qtest(utils_tst_sendinputnetwork SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinputnetwork.cpp
    LIBS YaloPluginCore TIMEOUT 60)
