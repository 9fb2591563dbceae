#include "windowcover.h"

#include <QEvent>
#include <QTimer>

WindowCover::WindowCover(QWidget *covered, const QString &style)
    : QWidget(covered)
{
    setObjectName(QStringLiteral("windowCover"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(style);
    if (covered) {
        setGeometry(0, 0, covered->width(), covered->height());
        covered->installEventFilter(this);
    }
    hide();
}

void WindowCover::coverFor(QWidget *holder)
{
    if (!holder)
        return;
    if (!isHeldBy(holder)) {
        holders << holder;
        holder->installEventFilter(this);
        connect(holder, &QObject::destroyed, this, [this](QObject *gone) {
            for (int i = holders.size() - 1; i >= 0; --i) {
                if (holders.at(i).isNull() || holders.at(i).data() == gone)
                    holders.removeAt(i);
            }
            refresh();
        });
    }
    refresh();
}

void WindowCover::release(QWidget *holder)
{
    if (!holder)
        return;
    holder->removeEventFilter(this);
    disconnect(holder, &QObject::destroyed, this, nullptr);
    holders.removeAll(holder);
    refresh();
}

bool WindowCover::isHeldBy(QWidget *holder) const
{
    return holder && holders.contains(holder);
}

int WindowCover::holderCount() const
{
    int count = 0;
    for (const QPointer<QWidget> &holder : holders)
        count += holder.isNull() ? 0 : 1;
    return count;
}

bool WindowCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    } else if (event->type() == QEvent::Close) {
        // The holder may still refuse to close: a close it accepts hides it
        // at once; one that hid nothing visible is seen once it has decided.
        auto *holder = qobject_cast<QWidget *>(watched);
        closing << holder;
        QPointer<QWidget> guard(holder);
        QTimer::singleShot(0, this, [this, guard] {
            closing.removeAll(nullptr);
            if (!guard) {
                refresh();
                return;
            }
            closing.removeAll(guard);
            if (guard->isHidden())
                release(guard);
        });
    } else if (event->type() == QEvent::Hide) {
        auto *holder = qobject_cast<QWidget *>(watched);
        if (closing.contains(holder)) {
            closing.removeAll(holder);
            release(holder);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowCover::refresh()
{
    holders.removeAll(nullptr);
    if (holders.isEmpty()) {
        hide();
        return;
    }
    if (QWidget *covered = parentWidget())
        setGeometry(0, 0, covered->width(), covered->height());
    show();
    raise();
    // Holders inside the covered window lie above the cover, the latest on top.
    for (const QPointer<QWidget> &holder : qAsConst(holders)) {
        if (holder && !holder->isWindow() && holder->parentWidget() == parentWidget())
            holder->raise();
    }
}
