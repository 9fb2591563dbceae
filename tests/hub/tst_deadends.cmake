# Opens every window of the front end, each settings row on a new settings
# window: on a loaded machine it needs more than the usual time.
yalo_add_qtest(hub_tst_deadends SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_deadends.cpp LIBS YaloPluginCore TIMEOUT 600)
