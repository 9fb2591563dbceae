# The windows shown full screen come from every front-end folder; the test
# starts its own Xvfb (none: it skips).
if(YALO_PLUGIN_DIRS STREQUAL "all")
  yalo_add_qtest(control_tst_fullscreen SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_fullscreen.cpp LIBS YaloPluginCore)
endif()
