# Runs the built front end as a process with a stand-in service and the
# keyboard-input program beside it.
find_package(Qt5 REQUIRED COMPONENTS Core Network)
if(NOT TARGET hub_fakeservice)
  add_executable(hub_fakeservice ${CMAKE_CURRENT_SOURCE_DIR}/fakeservice.cpp)
  target_link_libraries(hub_fakeservice PRIVATE Qt5::Core Qt5::Network)
  set_target_properties(hub_fakeservice PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
yalo_add_qtest(hub_tst_stopsignal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_stopsignal.cpp
    LIBS Qt5::Network TIMEOUT 120)
target_compile_definitions(hub_tst_stopsignal PRIVATE
    FAKESERVICE_PATH="$<TARGET_FILE:hub_fakeservice>" FRONTEND_PATH="$<TARGET_FILE:YaloPlugin>"
    SENDINPUT_PATH="$<TARGET_FILE:sendinput>")
add_dependencies(hub_tst_stopsignal hub_fakeservice YaloPlugin sendinput)
