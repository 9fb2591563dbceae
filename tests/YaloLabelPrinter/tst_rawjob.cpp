/*
 * Checks how RawJob::send drives a SpoolerPrinter. It opens a document named "Label Print" and one
 * page, writes each buffer in chunks of at most 500 bytes, then ends the page and the document. It
 * returns 0 on success and -1 otherwise. RecordingPrinter subclasses SpoolerPrinter: it logs every
 * call as text, keeps the written bytes, and can refuse one named step. The chunk tests compare
 * that log and those bytes, the failure tests check which closing calls still run after a refusal,
 * and the last test checks input that send rejects before calling the spooler.
 */
#include <QtTest>

#include "rawjob.h"
#include "spoolerprinter.h"

// Records what a job asks of the spooler; fails at one chosen step.
class RecordingPrinter : public SpoolerPrinter
{
public:
    // step compares this against the step's name, so an empty value lets every step succeed.
    QString failAt;         // "startDoc", "startPage", "write", "endPage" or "endDoc"
    // Compared whole against the expected sequence, so an extra, missing or reordered call fails
    // the test.
    QStringList calls;
    // Gets only bytes from writes that report full success, so the tests compare it against all
    // input buffers joined.
    QByteArray data;

    bool startDoc(const QString &name) override { return step(QStringLiteral("startDoc ") + name, "startDoc"); }
    bool startPage() override { return step(QStringLiteral("startPage"), "startPage"); }
    int write(const char *bytes, int length) override
    {
        calls << QStringLiteral("write %1").arg(length);
        // Reports one byte fewer than asked and keeps nothing, a short write; for a 500-byte chunk
        // it returns 499.
        if (failAt == QLatin1String("write"))
            return length - 1;
        data.append(bytes, length);
        return length;
    }
    bool endPage() override { return step(QStringLiteral("endPage"), "endPage"); }
    bool endDoc() override { return step(QStringLiteral("endDoc"), "endDoc"); }
    int lastError() const override { return 1; }
    QString lastErrorText() const override { return QStringLiteral("refused"); }

private:
    // The call is logged before the refusal is decided, so a refused step still shows in calls, as
    // the failure rows expect.
    bool step(const QString &call, const char *name)
    {
        calls << call;
        return failAt != QLatin1String(name);
    }
};

class TstRawJob : public QObject
{
    Q_OBJECT
private slots:
    void chunks_data();
    void chunks();
    void failures_data();
    void failures();
    void refusesMismatchedLists();
};

void TstRawJob::chunks_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QStringList>("writes");
    // Each lengths entry is one buffer; writes lists the calls expected between startPage and
    // endPage, e.g. 1001 bytes give 500, 500, then 1.
    QTest::newRow("1000 bytes: two full chunks") << QList<int>{1000} << QStringList{"write 500", "write 500"};
    QTest::newRow("1001 bytes: one byte left over") << QList<int>{1001}
                                                    << QStringList{"write 500", "write 500", "write 1"};
    QTest::newRow("exactly one chunk") << QList<int>{500} << QStringList{"write 500"};
    // Chunks restart with each buffer: 499 and 3 are not merged into one 500-byte write, and 501
    // splits as 500 then 1.
    QTest::newRow("chunks restart per buffer") << QList<int>{499, 3, 501}
                                               << QStringList{"write 499", "write 3", "write 500", "write 1"};
    // A zero-length buffer makes no write call at all.
    QTest::newRow("empty buffer writes nothing") << QList<int>{0, 2} << QStringList{"write 2"};
}

void TstRawJob::chunks()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QStringList, writes);

    QList<QByteArray> storage;
    QList<const char *> buffers;
    QByteArray expected;
    for (int i = 0; i < lengths.size(); ++i) {
        QByteArray buffer(lengths.at(i), Qt::Uninitialized);
        // The pattern (i * 31 + j) & 0xFF starts each buffer at a different byte (buffer 1 at 31),
        // so a chunk written from the wrong place changes data.
        for (int j = 0; j < buffer.size(); ++j)
            buffer[j] = char((i * 31 + j) & 0xFF);
        storage << buffer;
        expected += buffer;
    }
    // The raw pointers come from storage, which holds the bytes until send returns.
    for (const QByteArray &buffer : storage)
        buffers << buffer.constData();

    RecordingPrinter printer;
    QCOMPARE(RawJob::send(&printer, buffers, lengths), 0);
    const QStringList expectedCalls = QStringList{"startDoc Label Print", "startPage"} + writes
            + QStringList{"endPage", "endDoc"};
    QCOMPARE(printer.calls, expectedCalls);
    QCOMPARE(printer.data, expected);
}

void TstRawJob::failures_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("job refused") << "startDoc" << QStringList{"startDoc Label Print"};
    // A refused page still ends the document, but endPage is not called.
    QTest::newRow("page refused ends the job")
            << "startPage" << QStringList{"startDoc Label Print", "startPage", "endDoc"};
    // The 700-byte buffer would go as 500 then 200; the first short write stops the job, so there
    // is no second write and no endPage.
    QTest::newRow("short write ends the job at once")
            << "write" << QStringList{"startDoc Label Print", "startPage", "write 500", "endDoc"};
    // Refusing endPage or endDoc logs the same full sequence; only the result, -1, shows the
    // refusal.
    QTest::newRow("page end refused") << "endPage"
                                      << QStringList{"startDoc Label Print", "startPage", "write 500", "write 200",
                                                     "endPage", "endDoc"};
    QTest::newRow("job end refused") << "endDoc"
                                     << QStringList{"startDoc Label Print", "startPage", "write 500", "write 200",
                                                    "endPage", "endDoc"};
}

void TstRawJob::failures()
{
    QFETCH(QString, failAt);
    QFETCH(QStringList, calls);
    const QByteArray buffer(700, 'x');
    RecordingPrinter printer;
    printer.failAt = failAt;
    QCOMPARE(RawJob::send(&printer, {buffer.constData()}, {buffer.size()}), -1);
    QCOMPARE(printer.calls, calls);
}

void TstRawJob::refusesMismatchedLists()
{
    const QByteArray buffer(10, 'x');
    RecordingPrinter printer;
    // Two pointers with one length, then a negative length: both return -1 before any spooler
    // call, which the empty log then proves.
    QCOMPARE(RawJob::send(&printer, {buffer.constData(), buffer.constData()}, {10}), -1);
    QCOMPARE(RawJob::send(&printer, {buffer.constData()}, {-1}), -1);
    QVERIFY(printer.calls.isEmpty());
    // A null printer is also rejected with -1.
    QCOMPARE(RawJob::send(nullptr, {buffer.constData()}, {10}), -1);
}

QTEST_GUILESS_MAIN(TstRawJob)
#include "tst_rawjob.moc"
