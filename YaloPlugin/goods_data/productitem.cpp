/*
 * Shows one product tile in two forms on a stacked widget: page 0 is an "add" tile emitting
 * signal_add, page 1 a product with picture, shortened name, code, price per unit and a group-name
 * badge in the top-right corner. The constructor chosen sets the page and which widget the event
 * filter watches, and showProduct must be called to fill page 1. A left press followed by a
 * release on a product tile flips the checked state, restyles the border and badge, and emits
 * signal_clicked with the state and the product code.
 */
#include "dropshadow.h"
#include "productitem.h"
#include "ui_productitem.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include "productrows.h"

namespace {

const QString badgeStyle = QStringLiteral(
    "QLabel {background: rgba(227, 60, 100, 1); font-size: 16px; border-top-right-radius: 10px; "
    "border-bottom-left-radius: 10px; color: white;}");
const QString badgeCheckedStyle = QStringLiteral(
    "QLabel {background: rgba(227, 60, 100, 1); font-size: 16px; border-top-right-radius: 10px; "
    "border-bottom-left-radius: 10px; color: white;border-top: 2px solid rgba(42, 130, 228, 1); "
    "border-right: 2px solid rgba(42, 130, 228, 1);}");

} // namespace

ProductItem::ProductItem(QWidget *parent)
    : QWidget(parent), ui(new Ui::ProductItem)
{
    build();
    ui->stackedWidget->setCurrentIndex(0);
    ui->widget_add->installEventFilter(this);
}

ProductItem::ProductItem(const GoodsLabelData &data, const QString &name, QWidget *parent)
    : QWidget(parent), ui(new Ui::ProductItem), product(data), groupName(name)
{
    build();
    ui->stackedWidget->setCurrentIndex(1);
    ui->widget_show->installEventFilter(this);
}

ProductItem::~ProductItem()
{
    delete ui;
}

void ProductItem::build()
{
    ui->setupUi(this);
    addDropShadow(ui->widget_background);
}

GoodsLabelData ProductItem::data() const
{
    return product;
}

void ProductItem::showProduct()
{
    const QPixmap picture(product.tp);
    if (!picture.isNull())
        ui->label_icon->setPixmap(
            picture.scaled(ui->label_icon->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    ui->label_icon->setAlignment(Qt::AlignCenter);
    ui->label_name->setToolTip(product.mc);
    ui->label_name->installEventFilter(this);
    fitName();
    ui->label_sku->setText(product.bh);
    ui->label_unit_price->setText(tr("￥%1/%2").arg(product.lsj, displayUnitName(product.dw)));

    // A later call replaces the earlier badge instead of stacking a second one.
    delete badge;
    badge = new QLabel(groupName, ui->widget_show);
    badge->setObjectName(QStringLiteral("label_badge"));
    badge->setStyleSheet(badgeStyle);
    badge->setAlignment(Qt::AlignCenter);
    badge->show();
    badge->raise();
    placeBadge();
}

void ProductItem::fitName()
{
    // The label shrinks its font only so far; a name still too long is cut
    // at its end instead of at both edges of the centred text.
    QLabel *label = ui->label_name;
    label->ensurePolished();
    // Before the label has been laid out there is no room yet, so the full name is shown; the
    // resize filter fits it again later.
    const int room = label->contentsRect().width();
    label->setText(room > 0 ? QFontMetrics(label->font()).elidedText(product.mc, Qt::ElideRight, room) : product.mc);
}

void ProductItem::placeBadge()
{
    badge->ensurePolished();
    // Width is the text advance plus 30 px; the badge's right edge meets widget_show's, e.g. 200
    // px wide with an 80 px badge puts it at x 120.
    badge->setFixedWidth(QFontMetrics(badge->font()).horizontalAdvance(badge->text()) + 30);
    badge->setGeometry(ui->widget_show->width() - badge->width(), 0, badge->width(), badge->height());
}

void ProductItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The badge exists only on the product page, and it must follow that page's width.
    if (badge && ui->stackedWidget->currentIndex() == 1)
        placeBadge();
}

void ProductItem::applyLook()
{
    ui->widget_show->setStyleSheet(
        checked ? QStringLiteral("#widget_show {border: 2px solid rgba(42, 130, 228, 1); border-radius: 10px;}")
                : QString());
    if (badge)
        badge->setStyleSheet(checked ? badgeCheckedStyle : badgeStyle);
}

void ProductItem::setChecked(bool value)
{
    checked = value;
    applyLook();
}

void ProductItem::on_pushButton_add_clicked()
{
    emit signal_add();
}

bool ProductItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->label_name && event->type() == QEvent::Resize) {
        fitName();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == ui->widget_add || watched == ui->widget_show) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Only a press of the left button alone (1) or the right alone (2) is recorded, and
            // only a recorded left press makes the release act.
            const Qt::MouseButtons buttons = static_cast<QMouseEvent *>(event)->buttons();
            if (buttons == Qt::LeftButton)
                pressedButton = 1;
            else if (buttons == Qt::RightButton)
                pressedButton = 2;
        } else if (event->type() == QEvent::MouseButtonRelease && pressedButton == 1) {
            if (ui->stackedWidget->currentIndex() == 0) {
                // On the add page a click on the tile does the same as the add button.
                emit signal_add();
            } else {
                checked = !checked;
                applyLook();
                emit signal_clicked(checked, product.bh);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
