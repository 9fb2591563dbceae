/*
 * Checks that a card shadowed with the shared option renders pixel for pixel the same as one with
 * a plain shadow. It also checks that painting the shared page again gives the same image. For
 * each row, page builds two identical host pages that differ only in the flag passed to
 * addDropShadow, and shot grabs each one as ARGB32. The texts of one row are drawn in turn on
 * cards of the same size and corner, so the shared pages built after the first can draw with the
 * shadow made earlier.
 */
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "dropshadow.h"

namespace {

// A rounded card with a text on a white page, the card shadowed.
std::unique_ptr<QWidget> page(const QSize &card, int corner, const QString &text, bool shared)
{
    // The host is 40 px larger than the card each way, and the card sits at (20, 17). That leaves
    // 20 px at the sides, 17 px above and 23 px below for the shadow to show against the white
    // page.
    auto host = std::make_unique<QWidget>();
    host->setStyleSheet(QStringLiteral("background: white;"));
    host->resize(card + QSize(40, 40));
    auto *background = new QWidget(host.get());
    background->setObjectName(QStringLiteral("card"));
    background->setStyleSheet(
        QStringLiteral("#card{background: rgb(250,250,250); border-radius: %1px;}").arg(corner));
    background->setGeometry(QRect(QPoint(20, 17), card));
    auto *layout = new QVBoxLayout(background);
    auto *label = new QLabel(text, background);
    // The label is transparent, so the only background under the text is the card's own.
    label->setStyleSheet(QStringLiteral("background: transparent; color: rgb(30,120,90); font-size: 20px;"));
    layout->addWidget(label);
    // The shared flag is the only thing that differs between the page under test and its
    // reference.
    addDropShadow(background, shadowGreen, shared);
    return host;
}

QImage shot(QWidget *widget)
{
    // Both grabs are converted to one format, so == compares pixels and not storage formats.
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TstDropShadow : public QObject
{
    Q_OBJECT

private slots:
    void sameAsPlainShadow_data();
    void sameAsPlainShadow();
};

void TstDropShadow::sameAsPlainShadow_data()
{
    QTest::addColumn<QSize>("card");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QStringList>("texts");

    // Several texts on one outline: the later ones take the shadow made
    // for the first.
    QTest::newRow("tile, texts in turn") << QSize(180, 230) << 10
                                         << QStringList{QStringLiteral("苹果"), QStringLiteral("蓝莓 ¥30.00"),
                                                        QStringLiteral("苹果")};
    // An odd width and height with an odd corner radius.
    QTest::newRow("odd size") << QSize(151, 97) << 7 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    QTest::newRow("square corners") << QSize(120, 60) << 0 << QStringList{QStringLiteral("x")};
    // A radius of half the side makes the card a circle, and the empty text checks a card with no
    // text drawn on it.
    QTest::newRow("round") << QSize(64, 64) << 32 << QStringList{QString(), QStringLiteral("o")};
}

void TstDropShadow::sameAsPlainShadow()
{
    QFETCH(QSize, card);
    QFETCH(int, corner);
    QFETCH(QStringList, texts);
    for (const QString &text : texts) {
        // A fresh pair of pages is built for every text. Only the shared page can reuse a shadow
        // from a previous text of the same outline.
        const auto plain = page(card, corner, text, false);
        const auto shared = page(card, corner, text, true);
        const QImage expected = shot(plain.get());
        const QImage drawn = shot(shared.get());
        QCOMPARE(drawn.size(), expected.size());
        QVERIFY2(drawn == expected, qPrintable(text));
        // Painted again: the same once more.
        QVERIFY2(shot(shared.get()) == expected, qPrintable(text));
    }
}

QTEST_MAIN(TstDropShadow)
#include "tst_dropshadow.moc"
