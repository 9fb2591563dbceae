#include "clickgoods.h"
#include "ui_clickgoods.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>

#include "productrows.h"

ClickGoods::ClickGoods(int nameFontSize, int priceFontSize, int codeFontSize, QWidget *parent)
    : QWidget(parent), ui(new Ui::ClickGoods), nameFontSize(nameFontSize), priceFontSize(priceFontSize),
      codeFontSize(codeFontSize)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    auto *shadow = new QGraphicsDropShadowEffect(ui->widget_background);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(217, 242, 236, 255));
    shadow->setOffset(0, 2);
    ui->widget_background->setGraphicsEffect(shadow);
}

ClickGoods::~ClickGoods()
{
    delete ui;
}

QString ClickGoods::wrapName(const QString &name, const QFontMetrics &metrics, bool showPicture)
{
    if (name.isEmpty() || metrics.horizontalAdvance(name) <= nameWidth)
        return name;

    // A zero-width first character would give no line length: count it as 1 px.
    const int firstWidth = qMax(1, metrics.horizontalAdvance(name.at(0)));
    const int perLine = qMax(1, nameWidth / firstWidth - 1);
    const int half = perLine / 2;
    const int fullLines = showPicture ? 1 : 2;
    const int length = name.size();
    QString text;
    int position = 0;
    int lines = 0;
    for (;;) {
        const QString piece = name.mid(position, perLine);
        const int blank = piece.indexOf(QLatin1Char(' '));
        int next;
        if (blank != -1 && blank > half) {
            text += piece.left(blank);
            next = position + blank + 1;
        } else {
            text += piece;
            next = position + piece.size();
        }
        while (next < length && name.at(next) == QLatin1Char(' '))
            ++next;
        position = next;
        ++lines;
        if (lines == fullLines) {
            if (position < length) {
                const QString rest = name.mid(position);
                const int width = metrics.horizontalAdvance(rest) <= nameWidth
                                      ? nameWidth
                                      : nameWidth - metrics.horizontalAdvance(QStringLiteral("..."));
                text += QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, width);
            }
            break;
        }
        if (position >= length)
            break;
        if (lines == 1)
            text += QLatin1Char('\n');
    }
    return text;
}

void ClickGoods::setGoods(const FLDATA &data, bool showPicture)
{
    goods = data;
    const QString unit = displayUnitName(goods.unit);
    const QString price = goods.count < 2
                              ? tr("%1元/%2").arg(goods.priceText, unit)
                              : tr("%1元/%2%3").arg(goods.priceText, QString::number(goods.count), unit);

    // The name is measured in the font the style sheet gives it, which a card
    // not yet shown has not received.
    ui->label_name->ensurePolished();
    ui->label_name->setText(wrapName(goods.name, QFontMetrics(ui->label_name->font()), showPicture));
    ui->label_price->setText(price);
    ui->label_id->setText(goods.code);

    const QPixmap picture(showPicture ? goods.image : QStringLiteral(":/image/setting/product_default.png"));
    ui->label_image->setScaledContents(true);
    ui->label_image->setPixmap(picture);
}
