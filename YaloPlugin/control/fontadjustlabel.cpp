/*
 * A QLabel subclass that adds no behaviour; the constructor only passes the parent on.
 */
#include "fontadjustlabel.h"

FontAdjustLabel::FontAdjustLabel(QWidget *parent)
    : QLabel(parent)
{
}
