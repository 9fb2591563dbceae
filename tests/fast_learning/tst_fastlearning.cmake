# The photo-learning window, also against the stand-in service.
yalo_add_qtest(fast_learning_tst_fastlearning SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_fastlearning.cpp LIBS YaloPluginCore)
if(TARGET YALOService)
  add_dependencies(fast_learning_tst_fastlearning YALOService)
endif()
