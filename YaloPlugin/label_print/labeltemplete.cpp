#include "labeltemplete.h"

LabelTemplete::LabelTemplete(QWidget *parent, int mode)
    : QWidget(parent), mode(mode)
{
}
