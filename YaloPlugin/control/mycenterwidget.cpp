/*
 * Holds one child, centred, at half its own width and that width times ratio in height, laid out
 * again on every setWidget, setRatio and resize.
 */
#include "mycenterwidget.h"

MyCenterWidget::MyCenterWidget(QWidget *parent)
    : QWidget(parent)
{
}

MyCenterWidget::~MyCenterWidget()
{
    delete child;
}

void MyCenterWidget::setWidget(QWidget *widget, double newRatio)
{
    // Passing the current child again keeps it; a different one is deleted, and disconnect() first
    // drops its signals so its destroyed handler never runs.
    if (child && child != widget) {
        child->disconnect();
        child->setParent(nullptr);
        delete child;
    }
    ratio = newRatio;
    child = widget;
    if (child) {
        child->setParent(this);
        // Deleted elsewhere: forget it rather than delete it again.
        connect(child, &QObject::destroyed, this, [this, widget] {
            if (child == widget)
                child = nullptr;
        });
    }
    layoutChild();
}

void MyCenterWidget::setRatio(double newRatio)
{
    ratio = newRatio;
    layoutChild();
}

void MyCenterWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutChild();
}

void MyCenterWidget::layoutChild()
{
    if (!child)
        return;
    // e.g. width 400, ratio 0.9: the child is 200 × 180 at x 100, and a holder shorter than 180 px
    // gives it a negative y.
    const int childWidth = width() / 2;
    const int childHeight = int(childWidth * ratio);
    child->setGeometry((width() - childWidth) / 2, (height() - childHeight) / 2, childWidth, childHeight);
    child->show();
}
