# Runs a private cupsd for the test print to a raw socket printer on loopback.
# Reads the printed barcodes back with zxing.
find_package(ZXing REQUIRED)
yalo_add_qtest(label_print_tst_labeledit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_labeledit.cpp
    LIBS YaloPluginCore ZXing::ZXing TIMEOUT 120)
