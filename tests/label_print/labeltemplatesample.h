#pragma once

// The two-element template used by the label template tests: a product name
// and an EAN barcode on a 40 × 30 mm label.

#include "labelprint.h"

inline LabelPrint sampleLabelTemplate()
{
    LabelPrint label;
    label.type = 0;
    label.language = 1;
    label.width = 40;
    label.height = 30;
    label.offsetX = 0;
    label.offsetY = -8;
    label.rotate = 0;
    label.isPublic = 0;
    label.barcode = QStringLiteral("2210001005159");
    label.name = QStringLiteral("红心火龙果");

    LabelPrintItem text;
    text.type = QStringLiteral("txt");
    text.field = QStringLiteral("mc");
    text.value = QStringLiteral("红心火龙果");
    text.font_size = 11;
    text.width = 200;
    text.height = 40;
    text.w_wrap = 1;
    text.h_wrap = 0;
    text.x = 8;
    text.y = 8;

    LabelPrintItem code;
    code.type = QStringLiteral("tm");
    code.value = QStringLiteral("barcode");
    code.field = QStringLiteral("tm");
    code.tmlx = QStringLiteral("EAN");
    code.font_size = 15;
    code.width = 240;
    code.height = 68;
    code.w_wrap = 1;
    code.h_wrap = 1;
    code.x = 16;
    code.y = 120;
    code.scale = 1.0f;
    code.hri = 0;
    code.barcode_height = 68;

    label.items << text << code;
    return label;
}
