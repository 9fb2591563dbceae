/*
 * Builds one product tile in code: an outer layout holding a bordered inner widget with three
 * centred labels for name, code and price per unit. Selection lives in the inner widget's
 * stylesheet. setSelected puts selectedStyle on it or clears it, and isSelected reads any
 * non-empty stylesheet as selected. initStyle swaps in the hub's tile stylesheet and a green
 * selected look, keeping the current selection.
 */
#include "commondity.h"

#include <QEvent>
#include <QVBoxLayout>

#include "hubinterface.h"
#include "productrows.h"
#include "safpxlabel.h"

Commondity::Commondity(const FLDATA &data, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Commondity"));
    resize(158, 160);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    auto *inner = new QVBoxLayout(widget);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(1, 1, 1, 4);
    // Name and code wrap; the price line stays on one line.
    const auto makeLabel = [this, inner](const char *name, bool wrap) {
        auto *label = new SAFPxLabel(widget);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(wrap);
        inner->addWidget(label);
        return label;
    };
    label_name = makeLabel("label_name", true);
    label_id = makeLabel("label_id", true);
    label_amount = makeLabel("label_amount", false);
    setStyleSheet(QStringLiteral("*{font: 15px \"微软雅黑\";}"
                                 "#widget{background-color: white;border: 2px solid rgba(217, 230, 255, 1);"
                                 "border-radius: 10px;}"
                                 "QLabel{color: rgba(52, 79, 152, 1);}"));
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    label_name->setText(data.name);
    label_id->setText(data.code);
    // The unit is stored in Chinese; it shows in the interface language.
    label_amount->setText(QStringLiteral("¥") + data.priceText + QLatin1Char('/') + displayUnitName(data.unit));
    // Kept for the clicked signal; the image is only passed on, never shown here.
    imagePath = data.image;
    productCode = data.code;
    selectedStyle =
        QStringLiteral("#widget{background-color: rgba(52, 79, 152, 1);} #widget QLabel{color: white;}");
    show();
}

void Commondity::setSelected(bool selected)
{
    widget->setStyleSheet(selected ? selectedStyle : QString());
}

bool Commondity::isSelected() const
{
    // Holds because selectedStyle is never empty, so a selected tile always has a stylesheet.
    return !widget->styleSheet().isEmpty();
}

void Commondity::initStyle()
{
    if (HubInterface *hub = HubInterface::instance())
        setStyleSheet(hub->styleSheet(QStringLiteral("Commondity")));
    selectedStyle = QStringLiteral("#widget{background-color: rgb(1, 127, 94);border: none;} #widget QLabel{color: white;}");
    // A tile that is already selected takes the new look at once.
    if (!widget->styleSheet().isEmpty())
        widget->setStyleSheet(selectedStyle);
}

bool Commondity::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        // The text sent is the name and the price line joined by a newline, not the code. A
        // release only selects; clearing happens only through setSelected(false).
        emit clicked(label_name->text() + QLatin1Char('\n') + label_amount->text(), imagePath, productCode);
        setSelected(true);
    }
    // The event still goes to QWidget, so normal handling continues.
    return QWidget::event(e);
}
