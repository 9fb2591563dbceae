#include <QSignalSpy>
#include <QtTest>

#include "mylineedit.h"
#include "touchkeyboard.h"

// Stands in for the system keyboard and remembers whether it was asked.
class RecordingKeyboard : public TouchKeyboard
{
public:
    bool open() override
    {
        ++opened;
        return true;
    }
    int opened = 0;
};

class TstMyLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void init() { TouchKeyboard::setInstance(&keyboard); keyboard.opened = 0; }
    void cleanup() { TouchKeyboard::setInstance(nullptr); }
    void tapOpensKeyboard_data();
    void tapOpensKeyboard();
    void otherButtonsOnlyPass();
    void platformKeyboardReportsNothingShown();
    void slotSetText();

private:
    RecordingKeyboard keyboard;
};

void TstMyLineEdit::tapOpensKeyboard_data()
{
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("clicked");
    QTest::newRow("plain field opens it") << QString() << false << true << 1 << 1;
    QTest::newRow("tool tip keeps it closed") << QStringLiteral("条码") << false << true << 0 << 1;
    QTest::newRow("read-only keeps it closed") << QString() << true << true << 0 << 1;
    // A disabled widget gets no mouse events at all.
    QTest::newRow("disabled keeps it closed") << QString() << false << false << 0 << 0;
}

void TstMyLineEdit::tapOpensKeyboard()
{
    QFETCH(QString, toolTip);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(int, opened);
    QFETCH(int, clicked);
    MyLineEdit field;
    field.setObjectName(QStringLiteral("lineEdit_price"));
    field.setToolTip(toolTip);
    field.setReadOnly(readOnly);
    field.setEnabled(enabled);
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::LeftButton);
    QCOMPARE(keyboard.opened, opened);
    QCOMPARE(taps.count(), clicked);
    if (clicked)
        QCOMPARE(taps.at(0).at(0).toString(), QStringLiteral("lineEdit_price"));
}

void TstMyLineEdit::otherButtonsOnlyPass()
{
    MyLineEdit field;
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::RightButton);
    QCOMPARE(taps.count(), 0);
    QCOMPARE(keyboard.opened, 0);
}

void TstMyLineEdit::platformKeyboardReportsNothingShown()
{
    TouchKeyboard::setInstance(nullptr);
    QVERIFY(!TouchKeyboard::instance()->open());
    MyLineEdit field;
    QSignalSpy taps(&field, &MyLineEdit::clicked);
    QTest::mouseClick(&field, Qt::LeftButton);   // no keyboard here is no error
    QCOMPARE(taps.count(), 1);
}

void TstMyLineEdit::slotSetText()
{
    MyLineEdit field;
    field.slotSetText(QStringLiteral("6901234567892"));
    QCOMPARE(field.text(), QStringLiteral("6901234567892"));
}

QTEST_MAIN(TstMyLineEdit)
#include "tst_mylineedit.moc"
