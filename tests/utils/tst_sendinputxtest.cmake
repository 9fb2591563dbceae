# The keyboard-input program typing through XTest on a private Xvfb display.
if(TARGET sendinput AND TARGET PkgConfig::YALO_XTST)
  yalo_add_qtest(utils_tst_sendinputxtest SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sendinputxtest.cpp
      LIBS yalo_sendinput PkgConfig::YALO_XTST TIMEOUT 60)
  add_dependencies(utils_tst_sendinputxtest sendinput)
endif()
