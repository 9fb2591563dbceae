#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "goodslabeldata.h"

// Products of the price group screens as their tiles need them: code, name,
// resolved picture, price, group and unit. `where` may hold placeholders
// filled from `binds`.
QList<GoodsLabelData> loadGroupProducts(const QString &where, const QVariantList &binds);

// How many more tiles a lazily filled list makes for a scroll position: one
// step of `step` tiles each time the position passes the next multiple of
// (maximum / rows). Ends once nothing is pending, also when that multiple is 0.
int stepsForScroll(int value, int maximum, int rows, int stepsSoFar, int pending, int step);
