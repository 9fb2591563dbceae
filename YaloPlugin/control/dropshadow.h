#pragma once

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

// The soft shadow under the kit's cards, dialogs and keys: 4 px blur, 2 px
// down. Blue under the settings look, green under the candidate look.
inline const QColor shadowBlue{176, 196, 232};
inline const QColor shadowGreen{217, 242, 236};

// Gives `widget` the shadow; the widget owns the effect.
inline void addDropShadow(QWidget *widget, const QColor &color = shadowBlue)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(4);
    shadow->setColor(color);
    shadow->setOffset(0, 2);
    widget->setGraphicsEffect(shadow);
}
