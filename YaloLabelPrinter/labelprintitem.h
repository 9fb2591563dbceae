#pragma once

#include <QString>

// One element of a label: a text or a barcode. Positions and sizes in dots
// (8 per millimetre). Field order and widths are shared with the front end.
class LabelPrintItem
{
public:
    int font_size = 11;      // points; barcodes: size of the human-readable digits
    int width = 0;           // text wrap width / barcode width when w_wrap is 0
    int height = 0;          // barcode height for the test-label renderer
    int w_wrap = 1;
    int h_wrap = 1;
    int x = 0;
    int y = 0;
    int rotate = 0;          // degrees clockwise about the element's centre
    float scale = 1.0f;      // barcode size factor
    int enable = 0;
    int hri = 0;             // 0 none, 1 above, 2 below, 3 both
    int barcode_height = 0;
    // The label editor keeps its own values in the two spare fields.
    union {
        int reserved1 = 0;
        int is_public;
    };
    union {
        int reserved2 = 0;
        int barcode_index;
    };
    QString field;
    QString type;            // "txt" for a text; anything else is a barcode
    QString value;
    QString tmlx;            // "EAN", "Code128" or "QR"

    // The element's JSON object in the template JSON (see LabelPrint::toJson).
    QString toJson() const;
};
