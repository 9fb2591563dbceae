#include <QTest>
#include <memory>

#include "productpicture.h"
#include "tempstore.h"

// Which products show a picture file, and the name a new picture takes.
class TstProductPicture : public QObject
{
    Q_OBJECT
private slots:
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup() { store.reset(); }

    void newPictureName_data();
    void newPictureName();

private:
    std::unique_ptr<TempStore> store;
};

// Product 8 shows "CustomPic/7.png" (a name of an older rule). A store that
// cannot be read says nobody shows the file; the new picture of product 7
// then takes a name no file has, and never replaces product 8's picture.
void TstProductPicture::newPictureName_data()
{
    QTest::addColumn<bool>("otherShowsIt");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("storeRead");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("users");

    QTest::newRow("free name") << false << false << true << "CustomPic/7.png" << QStringList();
    QTest::newRow("another's file") << true << true << true << "CustomPic/7-2.png" << QStringList{"8"};
    QTest::newRow("unread, a file there") << true << true << false << "CustomPic/7-2.png" << QStringList();
    QTest::newRow("unread, no file") << false << false << false << "CustomPic/7.png" << QStringList();
}

void TstProductPicture::newPictureName()
{
    QFETCH(bool, otherShowsIt);
    QFETCH(bool, fileThere);
    QFETCH(bool, storeRead);
    QFETCH(QString, path);
    QFETCH(QStringList, users);

    QVERIFY((*store)->insertSqlValue(QStringLiteral("bh,mc,tp"),
                                     {QStringLiteral("8"), QStringLiteral("梨"),
                                      otherShowsIt ? QStringLiteral("CustomPic/7.png") : QString()},
                                     QStringLiteral("pr"))
            > 0);
    if (fileThere)
        store->touch(QStringLiteral("img/CustomPic/7.png"));
    if (!storeRead)
        QVERIFY((*store)->execSqlValues({{QStringLiteral("alter table pr rename to pr_gone"), {}}}));

    bool read = !storeRead;
    QCOMPARE(codesUsingPicture(QStringLiteral("CustomPic/7.png"), &read), users);
    QCOMPARE(read, storeRead);
    QCOMPARE(customPicturePath(QStringLiteral("7"), QStringLiteral(".png")), path);
}

QTEST_MAIN(TstProductPicture)
#include "tst_productpicture.moc"
