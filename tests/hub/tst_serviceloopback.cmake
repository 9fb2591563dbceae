# The real service client against a stand-in service program on loopback;
# needs the client's folder in the build.
if(NOT YALO_PLUGIN_DIRS STREQUAL "all" AND NOT "thread" IN_LIST YALO_PLUGIN_DIRS)
  return()
endif()
find_package(Qt5 REQUIRED COMPONENTS Core Network)
if(NOT TARGET hub_fakeservice)
  add_executable(hub_fakeservice ${CMAKE_CURRENT_SOURCE_DIR}/fakeservice.cpp)
  target_link_libraries(hub_fakeservice PRIVATE Qt5::Core Qt5::Network)
  set_target_properties(hub_fakeservice PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
yalo_add_qtest(hub_tst_serviceloopback SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_serviceloopback.cpp
    LIBS YaloPluginCore Qt5::Network TIMEOUT 120)
target_compile_definitions(hub_tst_serviceloopback PRIVATE FAKESERVICE_PATH="$<TARGET_FILE:hub_fakeservice>")
add_dependencies(hub_tst_serviceloopback hub_fakeservice)
