# The form test builds the settings form from its .ui file on a probe window.
find_package(Qt5 REQUIRED COMPONENTS Widgets)
qt5_wrap_ui(settingwidget_form ${CMAKE_SOURCE_DIR}/YaloPlugin/setting/settingwidget.ui)
yalo_add_qtest(setting_tst_settingwidgetform SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_settingwidgetform.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/formprobe.h ${CMAKE_CURRENT_SOURCE_DIR}/formharness.h ${settingwidget_form}
    LIBS YaloPluginCore)
target_include_directories(setting_tst_settingwidgetform PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tst_settingwidgetform.cpp PROPERTIES SKIP_AUTOUIC ON)
