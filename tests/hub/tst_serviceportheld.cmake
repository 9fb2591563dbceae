# The hub with the real service client and the real service program, whose
# port another socket holds when the hub starts it.
if(NOT TARGET YALOService)
  return()
endif()
if(NOT YALO_PLUGIN_DIRS STREQUAL "all" AND NOT "thread" IN_LIST YALO_PLUGIN_DIRS)
  return()
endif()
find_package(Qt5 REQUIRED COMPONENTS Network)
yalo_add_qtest(hub_tst_serviceportheld SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_serviceportheld.cpp
    LIBS YaloPluginCore Qt5::Network TIMEOUT 180)
target_compile_definitions(hub_tst_serviceportheld PRIVATE YALOSERVICE_PATH="$<TARGET_FILE:YALOService>")
add_dependencies(hub_tst_serviceportheld YALOService)
