#include "managerwidget.h"

#include <QCoreApplication>
#include <QStringList>

#include "unitwords.h"

void ManagerWidget::initUnitMap()
{
    unitDisplayMap.clear();
    unitSourceMap.clear();
    for (const QString &word : storedUnitWords())
        unitDisplayMap.insert(word, QCoreApplication::translate("ManagerWidget", word.toUtf8().constData()));
    // Words sharing one translation: the last of them is the stored word.
    for (const QString &word : storedUnitWords())
        unitSourceMap.insert(QCoreApplication::translate("ManagerWidget", word.toUtf8().constData()), word);
}

// Before the language is loaded the maps are empty: units show as stored.
QString ManagerWidget::unitToDisplay(const QString &unit) const
{
    return unitDisplayMap.value(unit, unit);
}

QString ManagerWidget::unitToSource(const QString &shown) const
{
    return unitSourceMap.value(shown, shown);
}
