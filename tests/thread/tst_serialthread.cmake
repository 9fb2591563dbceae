# Runs simulated scales on socat pty pairs; the probe helper is a header.
yalo_add_qtest(thread_tst_serialthread
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_serialthread.cpp ${CMAKE_CURRENT_SOURCE_DIR}/serialthreadprobe.h
    LIBS YaloPluginCore TIMEOUT 120)
