# Switches the interface to English: needs the test translations.
yalo_add_qtest(goods_data_tst_addpricegroup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_addpricegroup.cpp LIBS YaloPluginCore)
add_dependencies(goods_data_tst_addpricegroup hub_test_translations)
