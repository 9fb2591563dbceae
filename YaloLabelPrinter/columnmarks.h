#pragma once

#include <QImage>

// Turns marked columns of a picture into solid black bars: in the left third,
// the right third and the six columns around the centre, every column holding
// a pixel whose red component is 0 is painted black from the top down to 29
// dots below the bottom (clipped to the picture).
class ColumnMarks
{
public:
    static void blacken(QImage &image);
};
