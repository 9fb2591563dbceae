#pragma once

#include <QImage>

#include "labelprint.h"

// Renders a label with plain widgets, without rotation; used for the test
// label only.
class LabelWidgetRenderer
{
public:
    static QImage render(const LabelPrint &label);
};
