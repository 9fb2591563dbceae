#include "candidatetile.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "dropshadow.h"
#include "hubinterface.h"
#include "namewrap.h"
#include "pricetext.h"
#include "safpxlabel.h"
#include "sqlite.h"

namespace {

constexpr int holdPickMs = 200;     // a press held this long picks without waiting for the release
constexpr int releaseLockMs = 70;

QString shownUnit(const QString &unit)
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->unitToDisplay(unit) : unit;
}

} // namespace

void replaceStyleSheet(QWidget *widget, const QString &sheet)
{
    // The form's labels already hold rules of the form's sheet (a font set
    // in setupUi computes them); a new sheet reaches them only through a
    // repolish, which Qt does for a polished widget alone.
    widget->ensurePolished();
    widget->setStyleSheet(sheet);
}

CandidateTile::CandidateTile(const QString &formName, int nameFontSize, int priceFontSize, int numberFontSize,
                             QWidget *parent)
    : QWidget(parent), nameFontSize(nameFontSize), priceFontSize(priceFontSize), numberFontSize(numberFontSize),
      formName(formName), holdTimer(new QTimer(this)), lockTimer(new QTimer(this))
{
    holdTimer->setSingleShot(true);
    holdTimer->setInterval(holdPickMs);
    connect(holdTimer, &QTimer::timeout, this, [this] {
        if (pressed && !released && !pickedByHold) {
            pickedByHold = true;
            emitPick();
        }
    });
    lockTimer->setSingleShot(true);
    lockTimer->setInterval(releaseLockMs);
    connect(lockTimer, &QTimer::timeout, this, [this] { releaseLock = false; });
}

CandidateTile::~CandidateTile() = default;

void CandidateTile::finishSetup(const Parts &formParts)
{
    parts = formParts;
    setAttribute(Qt::WA_DeleteOnClose);

    soldOutLabel = new QLabel(this);
    soldOutLabel->setStyleSheet(QStringLiteral("QLabel{background: rgba(0,0,0,100);font-size: 30px;color: white;"
                                               "border-radius: 10px;font-weight: 500;}"));
    soldOutLabel->setText(tr("下架"));
    soldOutLabel->setAlignment(Qt::AlignCenter);
    soldOutLabel->hide();

    addDropShadow(parts.background, shadowGreen, true);

    if (HubInterface *hub = HubInterface::instance()) {
        const QString sheet = hub->styleSheet(formName);
        if (!sheet.isEmpty())
            replaceStyleSheet(this, sheet);
    }
}

void CandidateTile::initStyleSheet()
{
    HubInterface *hub = HubInterface::instance();
    replaceStyleSheet(this, hub ? hub->styleSheet(formName) : QString());
}

void CandidateTile::fill(const FLDATA &record, int nameWidth, int fullLines)
{
    data = record;
    // A tile may be filled again for another product: nothing of the former
    // one (press, badge, overlay) stays.
    pressed = false;
    pickedByHold = false;
    released = false;
    releaseLock = false;
    lastButton = 0;
    holdTimer->stop();
    lockTimer->stop();
    delete groupLabel;
    groupLabel = nullptr;
    soldOutLabel->hide();

    // A product of a price group is charged the group's price per the
    // group's unit: the tile shows and picks that.
    const bool grouped = record.groupId != -1 && record.group.id == record.groupId;
    if (grouped) {
        data.priceText = QString::number(record.group.price, 'g', 6);
        data.price = record.group.price;
        data.unit = record.group.unit;
    }

    digit.clear();
    rounded.clear();
    if (HubInterface *hub = HubInterface::instance()) {
        if (SqLite *store = hub->store()) {
            const QStringList settings = store->selectKeyValues({QStringLiteral("digit"), QStringLiteral("rounded")},
                                                                QStringLiteral("v"), QStringLiteral("k = 'weight_set'"),
                                                                QStringLiteral("db"));
            digit = settings.value(0);
            rounded = settings.value(1);
        }
    }

    const QString unit = shownUnit(data.unit);
    const QString priceLine = data.count < 2
                                  ? tr("%1元/%2").arg(data.priceText, unit)
                                  : tr("%1元/%2%3").arg(data.priceText, QString::number(data.count), unit);
    const QString amount = formatAmount(data.amountText.toDouble());

    // The name is measured in the font the label shows it in.
    ensurePolished();
    const QString name = wrapName(data.name, QFontMetrics(parts.name->font()), nameWidth, fullLines);

    parts.name->setPxText(name, qMax(1, nameFontSize));
    parts.price->setPxText(priceLine, qMax(1, numberFontSize));
    parts.id->setPxText(data.code, qMax(1, numberFontSize));
    parts.amount->setPxText(amount, qMax(1, priceFontSize));

    if (grouped) {
        groupLabel = new QLabel(parts.background);
        groupLabel->setText(record.group.name);
        groupLabel->setAlignment(Qt::AlignCenter);
        groupLabel->setStyleSheet(QStringLiteral(
            "QLabel{font-family: \"微软雅黑\";font-weight: 700;background: rgba(227, 60, 100, 1);font-size: 16px;"
            "border-top-left-radius: 10px;border-bottom-left-radius: 10px;color: white;}"));
        groupLabel->show();
        groupLabel->raise();
        placeGroupLabel();
    }
    // A tile laid out before keeps its size: its overlays follow the new
    // product now rather than at the next resize.
    if (testAttribute(Qt::WA_Resized))
        placeOverlays();
}

QString CandidateTile::formatAmount(double value)
{
    if (data.count > 1)
        value /= data.count;
    value *= unitFactor(data.unit);
    data.amountText = formatPrice(value, digit, rounded);
    return QStringLiteral("¥") + data.amountText;
}

void CandidateTile::updateWeightSlot(QString weight)
{
    // A piece product is charged for one piece whatever it weighs.
    if (data.isPiece && weight.toDouble() > 0)
        weight = QStringLiteral("1.0");
    const double value = weight.toDouble() * data.price;
    parts.amount->setPxText(formatAmount(value), qMax(1, priceFontSize));
}

void CandidateTile::adjustLayout()
{
    parts.grid->removeWidget(parts.price);
    if (width() <= compactWidth) {
        parts.grid->setContentsMargins(10, 0, 10, 0);
        parts.column->setContentsMargins(0, 0, 0, 0);
        parts.grid->addWidget(parts.price, 1, 0);
        parts.price->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        parts.id->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        parts.grid->setContentsMargins(10, 19, 10, 0);
        parts.column->setContentsMargins(0, 0, 0, 6);
        parts.grid->addWidget(parts.price, 0, 1);
        parts.price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        parts.id->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void CandidateTile::placeOverlays()
{
    if (data.isBaned) {
        soldOutLabel->setGeometry(parts.background->geometry());
        soldOutLabel->show();
        soldOutLabel->raise();
    }
    placeGroupLabel();
}

void CandidateTile::placeGroupLabel()
{
    if (!groupLabel)
        return;
    groupLabel->setFixedWidth(groupLabel->fontMetrics().horizontalAdvance(groupLabel->text()) + 20);
    groupLabel->adjustSize();
    groupLabel->move(parts.background->width() - groupLabel->width(), parts.amount->y());
}

void CandidateTile::emitPick()
{
    if (lastButton == 1) {
        if (data.isBaned) {
            emit goodIsBaned();
            return;
        }
        const double price = data.count > 1 ? data.price / data.count : data.price;
        const double ratio = unitFactor(data.unit);
        const QString id = parts.id->text();
        emit clicked(id, price, ratio, data.isBaned);
        emit clicked2(id, data, price, ratio, data.isBaned);
    } else {
        emit rightclicked(data.code, data.name);
    }
}

bool CandidateTile::handleMouse(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        pressed = true;
        if (mouse->button() == Qt::LeftButton) {
            released = false;
            pickedByHold = false;
            holdTimer->start();
        } else {
            holdTimer->stop();
        }
        if (mouse->button() == Qt::LeftButton)
            lastButton = 1;
        else if (mouse->button() == Qt::RightButton)
            lastButton = 2;
        return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        released = true;
        const bool pickNow = pressed && !pickedByHold;
        pressed = false;
        pickedByHold = false;
        holdTimer->stop();
        if (!pickNow)
            return true;
        if (useReleaseLock) {
            if (releaseLock)
                return true;
            releaseLock = true;
            lockTimer->start();
        }
        emitPick();
        return true;
    }
    return false;
}

bool CandidateTile::event(QEvent *e)
{
    if (handleMouse(e))
        return true;
    return QWidget::event(e);
}
