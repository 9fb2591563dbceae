# The learning-records dialog against the stand-in service.
yalo_add_qtest(goods_data_tst_deleterecord SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_deleterecord.cpp LIBS YaloPluginCore)
if(TARGET YALOService)
  add_dependencies(goods_data_tst_deleterecord YALOService)
endif()
