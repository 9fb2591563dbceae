#pragma once

#include <QString>
#include <QtTest>

// The header strip's scale number and last transfer time, as stored and as
// both main windows show them.
inline void addHeaderStripRows()
{
    QTest::addColumn<QString>("scaleNo");        // empty: none stored
    QTest::addColumn<QString>("transferTime");
    QTest::addColumn<QString>("shownNo");
    QTest::addColumn<QString>("shownTime");
    QTest::newRow("stored") << "07" << "2026-12-01 08:30:00" << "07" << "2026-12-01 08:30:00";
    QTest::newRow("none stored") << "" << "" << "01" << "--";
}
