#include <QtTest>

#include "jsonframereader.h"

// Cutting the POS's TCP stream into whole JSON messages.
class TstJsonFrameReader : public QObject
{
    Q_OBJECT
private slots:
    void feed_data();
    void feed();
    void tooLongIsDroppedAndReaderRecovers();
};

void TstJsonFrameReader::feed_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<QByteArray>>("frames");
    const QByteArray a = R"({"type":"AiRecognition","data":[],"sjc":1})";
    const QByteArray b = R"({"type":"Weight","data":["0.5","1"],"sjc":2})";
    QTest::newRow("one read, one message") << QList<QByteArray>{a} << QList<QByteArray>{a};
    QTest::newRow("split over two reads") << QList<QByteArray>{a.left(10), a.mid(10)} << QList<QByteArray>{a};
    QTest::newRow("two in one read") << QList<QByteArray>{a + b} << QList<QByteArray>{a, b};
    QTest::newRow("one and a half, then the rest")
        << QList<QByteArray>{a + b.left(7), b.mid(7)} << QList<QByteArray>{a, b};
    QTest::newRow("blanks, line ends and zero bytes between")
        << QList<QByteArray>{"\r\n " + a + QByteArray("\0\n", 2) + b} << QList<QByteArray>{a, b};
    const QByteArray braces = R"({"type":"x}{\"]","data":["{"]})";
    QTest::newRow("braces and quotes inside strings") << QList<QByteArray>{braces} << QList<QByteArray>{braces};
    QTest::newRow("nested objects") << QList<QByteArray>{R"({"a":{"b":[{}]}})"}
                                    << QList<QByteArray>{R"({"a":{"b":[{}]}})"};
    QTest::newRow("stray text before a message") << QList<QByteArray>{"hello " + a} << QList<QByteArray>{a};
    QTest::newRow("unfinished message waits") << QList<QByteArray>{a.left(20)} << QList<QByteArray>{};
    QTest::newRow("byte by byte") << [&] {
        QList<QByteArray> bytes;
        for (const char c : b)
            bytes << QByteArray(1, c);
        return bytes;
    }() << QList<QByteArray>{b};
}

void TstJsonFrameReader::feed()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, frames);
    JsonFrameReader reader;
    QList<QByteArray> got;
    for (const QByteArray &read : reads)
        got += reader.feed(read);
    QCOMPARE(got, frames);
}

void TstJsonFrameReader::tooLongIsDroppedAndReaderRecovers()
{
    JsonFrameReader reader(64);
    const QByteArray longMessage = "{\"data\":\"" + QByteArray(200, 'x') + "\"}";
    const QByteArray next = R"({"type":"Weight"})";
    QCOMPARE(reader.feed(longMessage.left(100)), QList<QByteArray>{});
    QCOMPARE(reader.feed(longMessage.mid(100) + next), QList<QByteArray>{next});
}

QTEST_MAIN(TstJsonFrameReader)
#include "tst_jsonframereader.moc"
