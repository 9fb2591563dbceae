/*
 * Tests MyComboBox's font fitting and wheel handling. A data-driven case checks that the
 * style-sheet font size is recalculated only when the current item changes, never on a resize. It
 * also checks that the guide-camera and label-type object names listed in the data keep 16 px. A
 * second case checks that a wheel event leaves the selection alone and is not accepted, so it can
 * reach a parent. Fonts are installed first so measured widths are predictable.
 */
#include <QListView>
#include <QtTest>

#include "fontsetup.h"
#include "mycombobox.h"

class TstMyComboBox : public QObject
{
    Q_OBJECT

private slots:
    // Aborts the run if no font could be installed, since every expected size below depends on
    // measured text widths.
    void initTestCase() { QVERIFY(!FontSetup::install().isEmpty()); }
    void fittedOnlyAfterSelectionChanges_data();
    void fittedOnlyAfterSelectionChanges();
    void wheelLeftToParent();
};

void TstMyComboBox::fittedOnlyAfterSelectionChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("ordinary combo") << QStringLiteral("comboBox_unit") << true;
    QTest::newRow("guide combo keeps its font") << QStringLiteral("comboBox_guide_camera") << false;
    QTest::newRow("label type combo keeps its font") << QStringLiteral("comboBox_label_type2") << false;
}

void TstMyComboBox::fittedOnlyAfterSelectionChanges()
{
    QFETCH(QString, name);
    QFETCH(bool, fitted);
    const QString longName = QStringLiteral("进口新西兰红玫瑰苹果礼盒装");
    QWidget page;
    auto *combo = new MyComboBox(&page);
    combo->setObjectName(name);
    combo->setStyleSheet(QStringLiteral("QComboBox{font-size:16px;}"));
    combo->addItems({QStringLiteral("千克"), longName});
    combo->setGeometry(0, 0, 200, 40);
    // Confirms the popup view is a QListView before any fitting is exercised.
    QVERIFY(qobject_cast<QListView *>(combo->view()));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::qWait(150);   // the fitting is connected 100 ms after the first resize
    combo->resize(150, 40);
    QCOMPARE(combo->styleSheet(), QStringLiteral("QComboBox{font-size:16px;}"));   // resizes never fit

    // Selecting the long name is what triggers the fit; the resize just before left the sheet
    // untouched.
    combo->setCurrentIndex(1);
    QFont font = combo->font();
    int size = 16;
    // Recomputes the expected size from 16 px downward, taking the first size whose advance of the
    // long name is under width − 67. At width 150 the limit is 83 px. If no size fits, the loop
    // ends at 1.
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(longName) < combo->width() - 67)
            break;
    }
    // Combos with an exempt name must still carry the original 16 px rule after the selection
    // change.
    const QString expected = fitted ? QStringLiteral("QComboBox{font-size:%1px;}").arg(size)
                                    : QStringLiteral("QComboBox{font-size:16px;}");
    QCOMPARE(combo->styleSheet(), expected);
}

void TstMyComboBox::wheelLeftToParent()
{
    MyComboBox combo;
    combo.addItems({QStringLiteral("个"), QStringLiteral("盒"), QStringLiteral("件")});
    combo.setCurrentIndex(1);
    // A downward notch of −120 sent directly to the combo. Index 1 is kept and the event stays
    // unaccepted.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&combo, &wheel);
    QCOMPARE(combo.currentIndex(), 1);
    QVERIFY(!wheel.isAccepted());
}

QTEST_MAIN(TstMyComboBox)
#include "tst_mycombobox.moc"
