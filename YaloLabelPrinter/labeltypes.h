#pragma once

// Barcode kinds: the bit values of zxing-cpp's BarcodeFormat, passed to it unchanged.
enum BarcodeType : int {
    Code128 = 16,
    EAN13 = 512,
    QRCode = 8192,
};

// Command language of the printer (the printerMode setting).
enum class PrinterMode : int {
    TsplBitmap = 0,
    EscBitmap = 1,
    EscCommand = 2,
};

// Printer model (the printerType setting).
enum class PrinterType : int {
    General = 0,
    Ninzet = 1,
};
