#pragma once

// The pick the price dialogs are opened with when a test only needs some
// weighed product: 4.36 kg of apples at 6.8. Header-only.

#include "priceinfo.h"

inline PriceInfo applePick()
{
    PriceInfo pick;
    pick.code = QStringLiteral("1001");
    pick.name = QStringLiteral("苹果");
    pick.price = 6.8;
    pick.unit = QStringLiteral("kg");
    pick.amountText = QStringLiteral("4.36");
    return pick;
}
