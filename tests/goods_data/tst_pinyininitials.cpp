#include <QSet>
#include <QTest>

#include "pinyininitials.h"

class TstPinyinInitials : public QObject
{
    Q_OBJECT

private slots:
    void table_shape();
    void mnemonic_data();
    void mnemonic();
};

void TstPinyinInitials::table_shape()
{
    QCOMPARE(g_pinyinInitialTable.size(), 210);
    for (int i = 0; i < 209; ++i)
        QCOMPARE(g_pinyinInitialTable.at(i).size(), 100);
    QCOMPARE(g_pinyinInitialTable.first(),
             QString("YDYQSXMWZSSXJBYMGCCZQPSSQBYCDSCDQLDYLYBSSJGYZZJJFKCCLZDHWDWZJLJPFYYNWJJTMYHZWZHFLZPPQHGSCYYYNJQYXXGJ"));
    QCOMPARE(g_pinyinInitialTable.last(), QString("XY"));
    const QString letters = g_pinyinInitialTable.join(QString());
    QCOMPARE(letters.size(), 20902);
    QSet<QChar> used;
    for (const QChar c : letters)
        used.insert(c);
    for (const QChar c : used)
        QVERIFY2(c >= 'A' && c <= 'Z' && c != 'I' && c != 'V', qPrintable(QString(c)));
    QCOMPARE(g_pieceWord, QString("计件"));
    QCOMPARE(g_weighWord, QString("称重"));
}

void TstPinyinInitials::mnemonic_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("one letter each") << "苹果" << "PG";
    QTest::newRow("digits kept") << "红富士123" << "HFS123";
    QTest::newRow("ascii case kept") << "Apple苹果" << "ApplePG";
    QTest::newRow("punctuation dropped") << "苹果 (大)" << "PGD";
    QTest::newRow("quotes dropped") << "\"香蕉\"" << "XJ";
    QTest::newRow("full width dropped") << "ＡＢ１" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("mixed") << "红富士apple 1号" << "HFSapple1H";
    QTest::newRow("first and last covered") << "一龥" << "YY";
    QTest::newRow("outside the block") << "〇\u9FA6" << "";
    QTest::newRow("surrogate pair dropped") << "a\U00020000b" << "ab";
    QTest::newRow("only punctuation") << " ，。!?" << "";
}

void TstPinyinInitials::mnemonic()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(getPinyinInitials(text), initials);
}

QTEST_GUILESS_MAIN(TstPinyinInitials)
#include "tst_pinyininitials.moc"
