# The on-screen keyboard starts only on a display: the test runs offscreen as
# every test does, and once more on a private X server (xvfb-run) where the
# keyboard program (a stand-in on PATH) is really started.
yalo_add_qtest(control_tst_mylineedit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_mylineedit.cpp LIBS YaloPluginCore)
find_program(YALO_XVFB_RUN xvfb-run)
if(YALO_XVFB_RUN)
  add_test(NAME control_tst_mylineedit_xvfb
           COMMAND ${YALO_XVFB_RUN} -a -s "-nolisten tcp" $<TARGET_FILE:control_tst_mylineedit>)
  set_tests_properties(control_tst_mylineedit_xvfb PROPERTIES TIMEOUT 120
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;YALO_SOURCE_DIR=${CMAKE_SOURCE_DIR};YALO_BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
