#include "managerwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>
#include <QVersionNumber>

#include "sqlite.h"
#include "utils.h"

void ManagerWidget::loadLanguage()
{
    const QString file = readSetting(QStringLiteral("system_set"), QStringLiteral("language"));
    chinese = file.isEmpty() || file == QLatin1String("qt_zh_CN.qm");

    // A fresh translator each time: an empty name or a missing file leaves it
    // empty, and the Chinese source texts show.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = new QTranslator(this);
    if (!file.isEmpty())
        translator->load(file, QCoreApplication::applicationDirPath() + QStringLiteral("/translations/"));
    QCoreApplication::installTranslator(translator);
    initUnitMap();
}

void ManagerWidget::checkVersion()
{
    if (!sqLite)
        return;
    dbVersion = sqLite->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'version'"), QStringLiteral("db"))
                    .value(0)
                    .value(0)
                    .toString();
    if (dbVersion.isEmpty()) {
        // A new database: the side panel's default size.
        if (!sqLite->updateSqlValue(QStringLiteral("k = 'maining_size'"), QStringLiteral("v = ?"),
                                    QStringLiteral("db"), {QStringLiteral("864,420")}))
            qWarning() << "the side panel's default size was not stored";
    } else if (QVersionNumber::compare(QVersionNumber::fromString(dbVersion), QVersionNumber(3, 1, 2)) < 0) {
        if (!sqLite->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isphoto"), QStringLiteral("0")))
            qWarning() << "isphoto was not reset";
    }
    if (dbVersion != getVersion()
        && !sqLite->updateSqlValue(QStringLiteral("k = 'version'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                                   {getVersion()}))
        qWarning() << "the program version was not stored";
}
