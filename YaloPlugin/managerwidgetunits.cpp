#include "managerwidget.h"

#include <QCoreApplication>
#include <QStringList>

// The stored unit words, in their fixed order; products keep their unit in
// Chinese whatever the interface language.
static const char *const storedUnits[] = {
    QT_TRANSLATE_NOOP("ManagerWidget", "个"), QT_TRANSLATE_NOOP("ManagerWidget", "盒"),
    QT_TRANSLATE_NOOP("ManagerWidget", "件"), QT_TRANSLATE_NOOP("ManagerWidget", "袋"),
    QT_TRANSLATE_NOOP("ManagerWidget", "份"), QT_TRANSLATE_NOOP("ManagerWidget", "包"),
    QT_TRANSLATE_NOOP("ManagerWidget", "瓶"), QT_TRANSLATE_NOOP("ManagerWidget", "条"),
    QT_TRANSLATE_NOOP("ManagerWidget", "箱"), QT_TRANSLATE_NOOP("ManagerWidget", "千克"),
    QT_TRANSLATE_NOOP("ManagerWidget", "克"), QT_TRANSLATE_NOOP("ManagerWidget", "kg"),
    QT_TRANSLATE_NOOP("ManagerWidget", "g"), QT_TRANSLATE_NOOP("ManagerWidget", "公斤"),
    QT_TRANSLATE_NOOP("ManagerWidget", "斤"), QT_TRANSLATE_NOOP("ManagerWidget", "两"),
    QT_TRANSLATE_NOOP("ManagerWidget", "磅"),
};

void ManagerWidget::initUnitMap()
{
    unitDisplayMap.clear();
    unitSourceMap.clear();
    for (const char *word : storedUnits)
        unitDisplayMap.insert(QString::fromUtf8(word), QCoreApplication::translate("ManagerWidget", word));
    // Words sharing one translation: the last of them is the stored word.
    for (const char *word : storedUnits)
        unitSourceMap.insert(QCoreApplication::translate("ManagerWidget", word), QString::fromUtf8(word));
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
