#pragma once

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

// The soft shadow under the kit's cards, dialogs and keys: 4 px blur, 2 px
// down. Blue under the settings look, green under the candidate look.
inline const QColor shadowBlue{176, 196, 232};
inline const QColor shadowGreen{217, 242, 236};

// The same shadow for widgets shown many times over in one outline (the
// candidate tiles): the blurred shadow depends on the widget's outline only,
// so it is made once per outline and shared, rather than blurred again at
// every paint. What is drawn is the same, pixel for pixel.
class SharedDropShadow : public QGraphicsDropShadowEffect
{
    Q_OBJECT
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    // Shadows kept for the outlines seen last.
    static constexpr int keptShadows = 16;

protected:
    void draw(QPainter *painter) override;
};

// Gives `widget` the shadow; the widget owns the effect.
inline void addDropShadow(QWidget *widget, const QColor &color = shadowBlue, bool shared = false)
{
    auto *shadow = shared ? new SharedDropShadow(widget) : new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(4);
    shadow->setColor(color);
    shadow->setOffset(0, 2);
    widget->setGraphicsEffect(shadow);
}
