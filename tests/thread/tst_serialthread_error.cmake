yalo_add_qtest(thread_tst_serialthread_error
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_serialthread_error.cpp ${CMAKE_CURRENT_SOURCE_DIR}/serialthreadprobe.h
    LIBS YaloPluginCore TIMEOUT 150)
