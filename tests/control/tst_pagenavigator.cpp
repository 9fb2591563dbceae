/*
 * Tests PageNavigator, a paging strip whose parts are found by object name. A fresh strip shows
 * only the total-count label. setCurrentPage emits switchPage only when asked to and only if the
 * page differs. reloadPage re-emits the current page. The previous, next and page-1 buttons emit
 * nothing while there is one page.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "pagenavigator.h"

class TstPageNavigator : public QObject
{
    Q_OBJECT

private slots:
    void freshStripShowsCountOnly();
    void setCurrentPage();
    void reloadAnnouncesAgain();
    void prevAndNextStayInRange_data();
    void prevAndNextStayInRange();
    void totalCount_data();
    void totalCount();
};

void TstPageNavigator::freshStripShowsCountOnly()
{
    QWidget page;
    auto *navigator = new PageNavigator(&page);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (const char *name : {"label_page", "pushButton_1", "pushButton_prev", "pushButton_next"})
        QVERIFY2(!navigator->findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
    QVERIFY(navigator->findChild<QLabel *>(QStringLiteral("label_all"))->isVisible());
}

void TstPageNavigator::setCurrentPage()
{
    PageNavigator navigator;
    QSignalSpy pages(&navigator, &PageNavigator::switchPage);
    navigator.setCurrentPage(3, true);
    // Setting the same page again emits nothing.
    navigator.setCurrentPage(3, true);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 3);
    QCOMPARE(navigator.findChild<QLabel *>(QStringLiteral("label_page"))->text(), QStringLiteral("第3页"));
    // Passing false updates the page without emitting.
    navigator.setCurrentPage(4, false);
    QCOMPARE(pages.count(), 1);
    // No page button reads 4: the first page button stays the checked one.
    QVERIFY(navigator.findChild<QPushButton *>(QStringLiteral("pushButton_1"))->isChecked());
}

void TstPageNavigator::reloadAnnouncesAgain()
{
    PageNavigator navigator;
    QSignalSpy pages(&navigator, &PageNavigator::switchPage);
    // A new navigator is on page 1, and reloadPage announces it even though nothing changed.
    navigator.reloadPage();
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 1);
}

void TstPageNavigator::prevAndNextStayInRange_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("previous on page 1") << QStringLiteral("pushButton_prev");
    QTest::newRow("next with one page") << QStringLiteral("pushButton_next");
    QTest::newRow("page button 1 on page 1") << QStringLiteral("pushButton_1");
}

void TstPageNavigator::prevAndNextStayInRange()
{
    QFETCH(QString, button);
    PageNavigator navigator;
    QSignalSpy pages(&navigator, &PageNavigator::switchPage);
    // On page 1 of 1 none of these buttons can move, so no signal is emitted.
    navigator.findChild<QPushButton *>(button)->click();
    QCOMPARE(pages.count(), 0);
}

void TstPageNavigator::totalCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // The count is written even when it is zero.
    QTest::newRow("none") << 0 << QStringLiteral("共0条");
    QTest::newRow("some") << 140 << QStringLiteral("共140条");
}

void TstPageNavigator::totalCount()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    PageNavigator navigator;
    navigator.setTotalCount(count);
    QCOMPARE(navigator.findChild<QLabel *>(QStringLiteral("label_all"))->text(), text);
}

QTEST_MAIN(TstPageNavigator)
#include "tst_pagenavigator.moc"
