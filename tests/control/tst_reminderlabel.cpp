/*
 * Tests ReminderLabel, a toast that sizes itself to its text. It centres itself in its parent,
 * shifted down by an optional offset, and deletes itself after the given number of milliseconds.
 * Without a parent it is a frameless, stay-on-top window; with one it is a child that goes when
 * the parent is deleted.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "fontsetup.h"
#include "reminderlabel.h"

class TstReminderLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void placement_data();
    void placement();
    void deletesItselfAfterItsTime();
    void withoutParentIsOwnWindow();
    void parentDeletionTakesToast();
};

namespace {
// Rounds halves toward negative infinity, so negative differences match pixel placement.
// floorHalf(−5) is −3, where −5 / 2 in C++ is −2.
int floorHalf(int v)
{
    return int(std::floor(v / 2.0));
}
} // namespace

void TstReminderLabel::placement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parentWidth");
    QTest::addColumn<int>("yOffset");
    QTest::addColumn<bool>("wordWrap");
    QTest::newRow("centred") << QStringLiteral("保存成功") << 800 << 0 << false;
    QTest::newRow("80 px below the centre") << QStringLiteral("保存成功") << 800 << 80 << false;
    QTest::newRow("wider than the parent sticks out both sides")
        << QStringLiteral("摄像头被其他应用程序占用，请关闭后重试") << 150 << 0 << false;
    // 801 makes the horizontal difference odd whenever the toast width is even.
    QTest::newRow("odd difference rounds down") << QStringLiteral("删除失败") << 801 << 0 << false;
}

void TstReminderLabel::placement()
{
    QFETCH(QString, text);
    QFETCH(int, parentWidth);
    QFETCH(int, yOffset);
    QFETCH(bool, wordWrap);
    QWidget parent;
    parent.resize(parentWidth, 601);
    auto *toast = new ReminderLabel(text, &parent, wordWrap, 1500, yOffset);
    QVERIFY(!toast->isWindow());
    QCOMPARE(toast->size(), toast->sizeHint());
    QCOMPARE(toast->x(), floorHalf(parentWidth - toast->width()));
    QCOMPARE(toast->y(), floorHalf(601 - toast->height()) + yOffset);
    // A toast wider than its parent gets a negative x, overhanging both edges.
    if (toast->width() > parentWidth)
        QVERIFY(toast->x() < 0);
}

void TstReminderLabel::deletesItselfAfterItsTime()
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QPointer<ReminderLabel> toast = new ReminderLabel(QStringLiteral("已复制"), &parent, false, 100, 0);
    QVERIFY(toast->isVisible());
    QSignalSpy destroyed(toast.data(), &QObject::destroyed);
    // The 100 ms lifetime must end within 3 s of event processing.
    QVERIFY(destroyed.wait(3000));
    QVERIFY(toast.isNull());
}

void TstReminderLabel::withoutParentIsOwnWindow()
{
    QPointer<ReminderLabel> toast = new ReminderLabel(QStringLiteral("无父窗口"), nullptr, true, 100, 80);
    QVERIFY(toast->isWindow());
    QVERIFY(toast->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    // The third constructor argument turns word wrap on.
    QVERIFY(toast->wordWrap());
    QSignalSpy destroyed(toast.data(), &QObject::destroyed);
    QVERIFY(destroyed.wait(3000));
}

void TstReminderLabel::parentDeletionTakesToast()
{
    auto *parent = new QWidget;
    QPointer<ReminderLabel> toast = new ReminderLabel(QStringLiteral("提示"), parent, false, 3000, 0);
    // Deleting the parent deletes the child toast at once, well before its 3 s timer.
    delete parent;
    QVERIFY(toast.isNull());
}

QTEST_MAIN(TstReminderLabel)
#include "tst_reminderlabel.moc"
