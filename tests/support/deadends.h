#pragma once

// Finds the silent dead ends of a window: Qt's warnings of a call or connect
// that found no method, slot or signal, of a form's auto-connected slot that
// matched nothing, of a resource that could not be opened; and the buttons
// and menu actions a clerk can press that nothing receives. Header-only.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <cstdio>

namespace deadends {

// QObject's own count of a signal's receivers, reached through a member
// pointer of QObject (the members are protected).
struct SignalPeek : QObject
{
    using QObject::isSignalConnected;
    using QObject::receivers;
};

inline int receiverCount(const QObject *object, const QMetaMethod &signal)
{
    if (!(object->*(&SignalPeek::isSignalConnected))(signal))
        return 0;
    // QObject::receivers takes the signal in the form SIGNAL() makes.
    const QByteArray code = QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
    return (object->*(&SignalPeek::receivers))(code.constData());
}

template<typename Signal> int receiverCount(const QObject *object, Signal signal)
{
    return receiverCount(object, QMetaMethod::fromSignal(signal));
}

inline QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// The path of object names from the window down to the object.
inline QString pathOf(const QObject *object, const QWidget *window)
{
    QStringList names;
    for (const QObject *o = object; o && o != window; o = o->parent())
        names.prepend(nameOf(o));
    names.prepend(nameOf(window));
    return names.join(QLatin1Char('/'));
}

// A button is received when one of its press signals (or a signal its own
// class adds) has a receiver (the form's auto-connected slots are receivers
// too), when it belongs to a button group, or, in a dialog button box, when
// the box's signals have one.
inline bool isReceived(const QAbstractButton *button)
{
    if (button->group())
        return true;
    if (auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget()))
        return receiverCount(box, &QDialogButtonBox::clicked) + receiverCount(box, &QDialogButtonBox::accepted)
                   + receiverCount(box, &QDialogButtonBox::rejected) + receiverCount(box, &QDialogButtonBox::helpRequested)
               > 0;
    // A tool button with a menu opens it; one with a default action passes the press on to it.
    if (auto *tool = qobject_cast<const QToolButton *>(button)) {
        if (tool->menu())
            return true;
        if (tool->defaultAction())
            return true;
    }
    if (receiverCount(button, &QAbstractButton::clicked) + receiverCount(button, &QAbstractButton::pressed)
            + receiverCount(button, &QAbstractButton::released) + receiverCount(button, &QAbstractButton::toggled)
        > 0)
        return true;
    // A button class of our own may report its presses through signals of its own.
    const QMetaObject *meta = button->metaObject();
    for (int i = QAbstractButton::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && receiverCount(button, method) > 0)
            return true;
    }
    return false;
}

// An action is received when its triggered or toggled signal has a receiver
// besides the menus, menu bars and tool buttons showing it (each of which
// connects triggered to itself), when it belongs to an action group with a
// receiver, when it opens a sub-menu, or when a menu showing it (or a menu
// above that) has a receiver of its own triggered signal.
inline bool isReceived(const QAction *action)
{
    if (action->menu())
        return true;
    if (receiverCount(action, &QAction::toggled) > 0)
        return true;
    int carriers = 0;
    for (QWidget *shown : action->associatedWidgets()) {
        if (qobject_cast<QMenu *>(shown) || shown->inherits("QMenuBar") || qobject_cast<QToolButton *>(shown))
            ++carriers;
        for (QObject *o = shown; o; o = o->parent())
            if (auto *menu = qobject_cast<QMenu *>(o))
                if (receiverCount(menu, &QMenu::triggered) > 0)
                    return true;
    }
    if (QActionGroup *group = action->actionGroup())
        if (receiverCount(group, &QActionGroup::triggered) > 0)
            return true;
    return receiverCount(action, &QAction::triggered) > carriers;
}

// A control that nothing can press: a widget that lets mouse presses through
// and takes no focus.
inline bool isPressable(const QWidget *widget)
{
    return !(widget->testAttribute(Qt::WA_TransparentForMouseEvents) && widget->focusPolicy() == Qt::NoFocus);
}

inline QString describeButton(const QAbstractButton *button, const QWidget *window)
{
    QString text = button->text().simplified();
    if (text.isEmpty())
        text = button->toolTip().simplified();
    return QStringLiteral("%1 (%2 \"%3\")")
        .arg(pathOf(button, window), QString::fromLatin1(button->metaObject()->className()), text);
}

// The buttons shown enabled on `window` (and the actions of its menus and
// of its shown widgets) that nothing receives, each as its object path;
// those whose object name or path ends with an entry of `decoration` are
// left out. Call it on a shown window after its events have run.
inline QStringList unreceivedControls(QWidget *window, const QStringList &decoration = {})
{
    auto listed = [&decoration](const QString &path, const QString &name) {
        for (const QString &entry : decoration)
            if (name == entry || path.endsWith(entry))
                return true;
        return false;
    };
    QStringList dead;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QList<QAction *> actions;
    for (QWidget *w : widgets) {
        const bool shown = w == window || w->isVisibleTo(window);
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            // A menu pops up from its owner: its actions count when they are enabled.
            actions += menu->actions();
            continue;
        }
        if (!shown || !w->isEnabled())
            continue;
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu || qobject_cast<QToolButton *>(w))
            actions += w->actions();
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || !isPressable(button) || isReceived(button))
            continue;
        const QString path = pathOf(button, window);
        if (!listed(path, button->objectName()))
            dead << describeButton(button, window);
    }
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || isReceived(action))
            continue;
        const QString path = pathOf(action, window);
        if (listed(path, action->objectName()))
            continue;
        const QString line = QStringLiteral("%1 (QAction \"%2\")").arg(path, action->text().simplified());
        if (!dead.contains(line))
            dead << line;
    }
    return dead;
}

// Qt's warnings of a dead end, collected while it is installed: calls and
// connects by a name that matched nothing, auto-connected slots that match
// no signal, resources that could not be opened. Messages holding an entry
// of `allowed` are left out. One at a time; the previous handler still gets
// every message.
class WarningLog
{
public:
    explicit WarningLog(QStringList allowed = {})
        : allowed(std::move(allowed))
    {
        outer = current;
        current = this;
        previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(previous);
        current = outer;
    }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    // The dead-end warnings since the last take, and forgets them.
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        QStringList out;
        out.swap(found);
        return out;
    }

    static bool isDeadEnd(const QString &message)
    {
        static const char *const marks[] = {
            "No such method",        "No such signal",        "No such slot",
            "QObject::connect:",     "QObject::disconnect:",  "connectSlotsByName: No matching signal",
            "Cannot open file ':",   "Cannot open file \":",  "Could not create pixmap",
        };
        for (const char *mark : marks)
            if (message.contains(QLatin1String(mark)))
                return true;
        return false;
    }

private:
    // Every log in force (an inner one and those it stands in) records the
    // message; then the handler in force before the outermost gets it.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        WarningLog *log = current;
        QtMessageHandler first = nullptr;
        for (; log; log = log->outer) {
            if (type != QtDebugMsg && type != QtInfoMsg && isDeadEnd(message)) {
                bool allow = false;
                for (const QString &entry : log->allowed)
                    allow = allow || message.contains(entry);
                if (!allow) {
                    QMutexLocker lock(&log->mutex);
                    log->found << message;
                }
            }
            first = log->previous;
        }
        if (first)
            first(type, context, message);
        else
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline WarningLog *current = nullptr;
    WarningLog *outer = nullptr;   // the log in force before this one
    QtMessageHandler previous = nullptr;
    QStringList allowed;
    QMutex mutex;
    QStringList found;
};

}   // namespace deadends
