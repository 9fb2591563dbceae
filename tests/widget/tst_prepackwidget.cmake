# Runs a private cupsd printing to a raw socket printer on loopback, and a
# simulated scale on a socat pty.
yalo_add_qtest(widget_tst_prepackwidget SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_prepackwidget.cpp
    LIBS YaloPluginCore TIMEOUT 120)
