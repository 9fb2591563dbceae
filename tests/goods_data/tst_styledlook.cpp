// The product dialogs after initStyle: the per-form sheets of the style table
// give them their whole look (title strip, close circle, buttons), not just a
// font; each is photographed for a reviewer.

#include <QtTest>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

#include "changeprice.h"
#include "deleterecord.h"
#include "fontsetup.h"
#include "goodsnew.h"
#include "screenshot.h"
#include "showpictures.h"
#include "tempstore.h"

using OpenStyled = std::function<QWidget *(QWidget *parent)>;
Q_DECLARE_METATYPE(OpenStyled)

namespace {

// The colour of a round button's face left of its text, as the dialog paints it.
QColor faceColour(QWidget *dialog, const QString &child)
{
    auto *widget = dialog->findChild<QWidget *>(child);
    if (!widget)
        return QColor();
    const QImage picture = dialog->grab().toImage();
    return picture.pixelColor(widget->mapTo(dialog, QPoint(widget->width() / 6, widget->height() / 2)));
}

// A colour a few units off (anti-aliasing, shadows) still counts.
bool near(const QColor &seen, const QColor &wanted)
{
    return qAbs(seen.red() - wanted.red()) <= 6 && qAbs(seen.green() - wanted.green()) <= 6
           && qAbs(seen.blue() - wanted.blue()) <= 6;
}

} // namespace

class TstStyledLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void styledLook_data();
    void styledLook();

private:
    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> page;
};

void TstStyledLook::initTestCase()
{
    FontSetup::install();
}

void TstStyledLook::init()
{
    store = std::make_unique<TempStore>();
    store->hub()->loadStyleTable();
    page = std::make_unique<QWidget>();
    page->setGeometry(0, 0, 1024, 768);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TstStyledLook::cleanup()
{
    page.reset();
    store.reset();
}

void TstStyledLook::styledLook_data()
{
    QTest::addColumn<OpenStyled>("open");
    QTest::addColumn<QString>("closeButton");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("actionButton");   // a button filled with the accent, empty when none
    QTest::addColumn<QString>("screenshot");

    QTest::newRow("ShowPictures") << OpenStyled([](QWidget *parent) {
        auto *dialog = new ShowPictures(parent);
        dialog->initStyle();
        return dialog;
    }) << "pushButton_close" << QColor(0, 108, 76) << "pushButton_take" << "goods_data_styledlook_showpictures";
    QTest::newRow("DeleteRecord") << OpenStyled([](QWidget *parent) {
        auto *dialog = new DeleteRecord(QStringLiteral("10023"), QStringLiteral("红富士苹果"), parent);
        return dialog;   // applies its sheet itself
    }) << "pushButton_close" << QColor(2, 105, 75) << "" << "goods_data_styledlook_deleterecord";
    QTest::newRow("PriceChange") << OpenStyled([](QWidget *parent) {
        auto *dialog = new ChangePrice(17, parent);
        dialog->initStyle();
        return dialog;
    }) << "pushButton" << QColor(1, 127, 94) << "pushButton_temp" << "goods_data_styledlook_changeprice";
    QTest::newRow("GoodsNew") << OpenStyled([](QWidget *parent) {
        auto *dialog = new GoodsNew(parent, nullptr);
        dialog->initStyle();
        return dialog;
    }) << "pushButton" << QColor(0, 108, 76) << "pushButton_ok" << "goods_data_styledlook_goodsnew";
}

void TstStyledLook::styledLook()
{
    QFETCH(OpenStyled, open);
    QFETCH(QString, closeButton);
    QFETCH(QColor, accent);
    QFETCH(QString, actionButton);
    QFETCH(QString, screenshot);

    QPointer<QWidget> dialog = open(page.get());
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog->window()));
    QVERIFY(!saveScreenshot(dialog, screenshot).isEmpty());

    // Every widget is inside the dialog: nothing cut at its edges.
    const QRect area = dialog->rect();
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(dialog))
            QVERIFY2(area.contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())),
                     qPrintable(button->objectName()));
    }

    const QColor close = faceColour(dialog, closeButton);
    QVERIFY2(near(close, accent), qPrintable(close.name()));
    if (!actionButton.isEmpty()) {
        auto *button = dialog->findChild<QPushButton *>(actionButton);
        QVERIFY(button);
        // The button's face beside its text.
        const QImage picture = dialog->grab().toImage();
        const QPoint spot = button->mapTo(dialog, QPoint(button->width() / 2, 4));
        QVERIFY2(near(picture.pixelColor(spot), accent), qPrintable(picture.pixelColor(spot).name()));
    }
    // The title strip takes the green title colour.
    auto *title = dialog->findChild<QWidget *>(QStringLiteral("widget_title_background"));
    QVERIFY(title);
    const QImage picture = dialog->grab().toImage();
    const QColor strip = picture.pixelColor(title->mapTo(dialog, QPoint(title->width() / 2, 3)));
    QVERIFY2(near(strip, QColor(217, 242, 236)), qPrintable(strip.name()));
    dialog->close();
}

QTEST_MAIN(TstStyledLook)
#include "tst_styledlook.moc"
