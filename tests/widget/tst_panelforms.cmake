# The test builds the side panel's forms on plain widgets, so it runs uic on
# them itself.
find_package(Qt5 REQUIRED COMPONENTS Widgets)
set(panel_forms mainwidget freshinimg freshnoimg settingmenu custombutton functionmenu floatingwidget)
set(panel_form_files)
foreach(form IN LISTS panel_forms)
  list(APPEND panel_form_files ${CMAKE_SOURCE_DIR}/YaloPlugin/widget/${form}.ui)
endforeach()
qt5_wrap_ui(panel_form_headers ${panel_form_files})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tst_panelforms.cpp PROPERTIES SKIP_AUTOUIC ON)
yalo_add_qtest(widget_tst_panelforms SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_panelforms.cpp ${panel_form_headers}
               LIBS YaloPluginCore)
target_include_directories(widget_tst_panelforms PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
