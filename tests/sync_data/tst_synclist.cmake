# The device list against other devices: listeners in the test process, and
# another device in a process of its own (syncpeer), set up through its own
# dialog with a store of its own.
find_package(Qt5 REQUIRED COMPONENTS Test Widgets)
add_executable(sync_data_syncpeer ${CMAKE_CURRENT_SOURCE_DIR}/syncpeer.cpp)
set_target_properties(sync_data_syncpeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(sync_data_syncpeer PRIVATE YaloPluginCore yalo_test_support Qt5::Test Qt5::Widgets)
# Several other devices in processes of their own, each synced in full.
yalo_add_qtest(sync_data_tst_synclist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_synclist.cpp LIBS YaloPluginCore TIMEOUT 600)
add_dependencies(sync_data_tst_synclist sync_data_syncpeer)
# The recognition service's own answers come from the stand-in service.
if(TARGET YALOService)
  add_dependencies(sync_data_tst_synclist YALOService)
endif()
