# Switches the interface to English: needs the test translations.
yalo_add_qtest(goods_data_tst_goodsnew SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_goodsnew.cpp LIBS YaloPluginCore)
add_dependencies(goods_data_tst_goodsnew hub_test_translations)
