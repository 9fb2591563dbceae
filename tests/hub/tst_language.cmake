# The test loads translations from "translations/" beside its program.
find_package(Qt5LinguistTools REQUIRED)
set_source_files_properties(${YALO_TS_FILES} PROPERTIES OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/tests/translations)
qt5_add_translation(test_qm_files ${YALO_TS_FILES})
add_custom_target(hub_test_translations DEPENDS ${test_qm_files})
yalo_add_qtest(hub_tst_language SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_language.cpp LIBS YaloPluginCore)
add_dependencies(hub_tst_language hub_test_translations)
