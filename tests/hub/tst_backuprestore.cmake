# The restore through the settings window in this process, and the next start
# as the built front end's own process.
yalo_add_qtest(hub_tst_backuprestore SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_backuprestore.cpp
    LIBS YaloPluginCore TIMEOUT 180)
target_compile_definitions(hub_tst_backuprestore PRIVATE FRONTEND_PATH="$<TARGET_FILE:YaloPlugin>")
add_dependencies(hub_tst_backuprestore YaloPlugin)
