#pragma once

#include <QImage>

#include "labelprint.h"

// Renders a label on a graphics scene, elements and the whole label rotated,
// one pixel per printer dot.
class LabelSceneRenderer
{
public:
    static QImage render(const LabelPrint &label);
};
