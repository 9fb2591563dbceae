# yalo_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [RESOURCE_LOCK ...] [TIMEOUT s])
# Builds one Qt Test program and registers it with CTest. Tests run offscreen
# from their own build folder.
function(yalo_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  find_package(Qt5 REQUIRED COMPONENTS Test)
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES
      AUTOMOC ON AUTOUIC ON AUTORCC ON
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  if(TARGET yalo_test_support)
    target_link_libraries(${name} PRIVATE yalo_test_support)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;YALO_SOURCE_DIR=${CMAKE_SOURCE_DIR};YALO_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()

# yalo_frontend_tests(<front-end folder>)
# Tests of one front-end folder: every tst_<class>.cpp here is its own test
# program linked with YaloPluginCore; a test that needs more (extra sources,
# a helper program, a lock) is described in a <name>.cmake file beside it,
# which this includes instead of the default rule.
function(yalo_frontend_tests folder)
  if(NOT TARGET YaloPluginCore)
    return()
  endif()
  # "hub": the files at the top of the front-end folder, always built.
  if(NOT folder STREQUAL "hub" AND NOT YALO_PLUGIN_DIRS STREQUAL "all" AND NOT folder IN_LIST YALO_PLUGIN_DIRS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source IN LISTS tests)
    get_filename_component(name ${source} NAME_WE)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cmake)
      include(${CMAKE_CURRENT_SOURCE_DIR}/${name}.cmake)
    else()
      yalo_add_qtest(${folder}_${name} SOURCES ${source} LIBS YaloPluginCore)
    endif()
  endforeach()
endfunction()
