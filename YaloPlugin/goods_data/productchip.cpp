/*
 * Builds a white framed chip: a centred, word-wrapped label and a round red "X" button. Clicking
 * the button only emits closed, so the owner decides when the chip goes away; with
 * WA_DeleteOnClose, a close() deletes it. The chip shows itself when constructed.
 */
#include "productchip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ProductChip::ProductChip(const QString &text, QWidget *parent)
    : QWidget(parent), label(new QLabel(text, this)), button(new QPushButton(QStringLiteral("X"), this))
{
    setObjectName(QStringLiteral("ProductChip"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without WA_StyledBackground a plain QWidget would not paint the #ProductChip background and
    // border from the style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#ProductChip{background:white;border:2px solid rgba(217, 230, 255, 1);border-radius:10px;}"
        "QLabel{font-family:\"微软雅黑\";font-size:16px;color:rgba(52, 79, 152, 1);}"
        "QPushButton{border:none;background:rgba(212, 48, 48, 1);color:white;border-radius:12px;"
        "min-width:24px;max-width:24px;min-height:24px;max-height:24px;}"));
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    button->setObjectName(QStringLiteral("pushButton"));
    button->setFlat(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(label, 1);
    layout->addWidget(button, 0, Qt::AlignTop);
    connect(button, &QPushButton::clicked, this, &ProductChip::closed);
    show();
}

QString ProductChip::text() const
{
    return label->text();
}
