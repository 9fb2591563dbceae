/*
 * Enables each key only where the list can still move that way.
 */
#include "pagekeys.h"

#include <QAbstractButton>

void PageKeys::update(QAbstractButton *previous, QAbstractButton *next, bool atTop, bool atEnd)
{
    previous->setEnabled(!atTop);
    next->setEnabled(!atEnd);
}
