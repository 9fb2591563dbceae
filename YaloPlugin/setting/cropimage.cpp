#include "cropimage.h"

CropImage::CropImage(QWidget *parent)
    : QWidget(parent)
{
}
