#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "managerwidget.h"

// The built-in per-form style table and the hub's look-up by form name.
class TstStyleSheetTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void unknownNamesAreEmpty_data();
    void unknownNamesAreEmpty();

private:
    QJsonObject table;
};

void TstStyleSheetTable::initTestCase()
{
    QFile file(QStringLiteral(":/qss/qss.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    table = QJsonDocument::fromJson(file.readAll(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    ManagerWidget::instance()->initStyleSheet();
}

void TstStyleSheetTable::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");   // key inside "SettingWidget", or empty for a top-level key
    QTest::addColumn<QString>("key");
    const QStringList pages{"common", "system", "weight", "goods", "fetching", "ai", "guide"};
    const QStringList names{"SettingCommon", "SettingSystem", "SettingWeight", "SettingGoods",
                            "SettingFetching", "SettingAi", "SettingGuide"};
    for (int i = 0; i < pages.size(); ++i)
        QTest::newRow(qPrintable(names.at(i))) << names.at(i) << pages.at(i) << QString();
    for (const char *form : {"MessageBox", "GoodsNew", "FreshInImg", "FreshNoImg", "ShowPictures", "DeleteRecord",
                             "NineKey", "SettingMenu", "MainWidget", "SoftKey", "FastLearn", "Commondity",
                             "SelectCommondity", "PriceChange"})
        QTest::newRow(form) << QString::fromLatin1(form) << QString() << QString::fromLatin1(form);
}

void TstStyleSheetTable::lookup()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, key);
    const QString expected = page.isEmpty() ? table.value(key).toString()
                                            : table.value(QStringLiteral("SettingWidget")).toObject().value(page).toString();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ManagerWidget::instance()->getStyleSheet(name), expected);
}

void TstStyleSheetTable::unknownNamesAreEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no entry") << QStringLiteral("ScaleWidget");
    QTest::newRow("case matters") << QStringLiteral("ninekey");
    QTest::newRow("settings object itself") << QStringLiteral("SettingWidget");
    QTest::newRow("empty") << QString();
}

void TstStyleSheetTable::unknownNamesAreEmpty()
{
    QFETCH(QString, name);
    QCOMPARE(ManagerWidget::instance()->getStyleSheet(name), QString());
}

QTEST_MAIN(TstStyleSheetTable)
#include "tst_stylesheettable.moc"
