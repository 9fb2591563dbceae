// The dimming cover: it stays while any holder is open and goes with the
// last one, however that one ends; a holder only hidden, or one that
// refuses to close, keeps it.

#include <QCloseEvent>
#include <QPointer>
#include <QtTest>

#include "windowcover.h"

namespace {

// A dialog that may refuse to close, as one busy with its own work does.
class Holder : public QWidget
{
public:
    using QWidget::QWidget;
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

} // namespace

class TstWindowCover : public QObject
{
    Q_OBJECT
private slots:
    void holderEnds_data();
    void holderEnds();
    void lastHolderTakesItAway();
    void followsTheCoveredWindow();
};

void TstWindowCover::holderEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("childOfWindow");
    QTest::addColumn<bool>("covered");   // the cover is still up afterwards
    QTest::newRow("closed, deleted on close") << "close delete" << true << false;
    QTest::newRow("closed, kept") << "close" << true << false;
    QTest::newRow("closed, own window") << "close delete" << false << false;
    QTest::newRow("deleted") << "delete" << true << false;
    QTest::newRow("hidden only") << "hide" << true << true;
    QTest::newRow("refuses to close") << "refuse" << true << true;
}

void TstWindowCover::holderEnds()
{
    QFETCH(QString, how);
    QFETCH(bool, childOfWindow);
    QFETCH(bool, covered);
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto *cover = new WindowCover(&window);
    QVERIFY(cover->isHidden());
    QPointer<Holder> holder = new Holder(childOfWindow ? &window : nullptr);
    if (how.contains(QLatin1String("delete")))
        holder->setAttribute(Qt::WA_DeleteOnClose);
    holder->refuse = how == QLatin1String("refuse");
    holder->show();
    cover->coverFor(holder);
    QVERIFY(cover->isVisible());
    QVERIFY(cover->isHeldBy(holder));

    if (how == QLatin1String("delete"))
        delete holder.data();
    else if (how == QLatin1String("hide"))
        holder->hide();
    else
        holder->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(cover->isVisible(), covered);
    QCOMPARE(cover->holderCount(), covered ? 1 : 0);
    if (holder && !childOfWindow)
        delete holder.data();
}

void TstWindowCover::lastHolderTakesItAway()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto *cover = new WindowCover(&window);
    auto *first = new QWidget(&window);
    auto *second = new QWidget(&window);
    first->show();
    second->show();
    cover->coverFor(first);
    cover->coverFor(second);
    // The holders inside the window lie above the cover, the latest on top.
    QCOMPARE(window.childAt(10, 10), second);
    first->close();
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->holderCount(), 1);
    second->close();
    QVERIFY(cover->isHidden());
}

void TstWindowCover::followsTheCoveredWindow()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto *cover = new WindowCover(&window);
    QWidget holder;
    holder.show();
    cover->coverFor(&holder);
    window.resize(640, 480);
    QCOMPARE(cover->geometry(), QRect(0, 0, 640, 480));
}

QTEST_MAIN(TstWindowCover)
#include "tst_windowcover.moc"
