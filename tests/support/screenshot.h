#pragma once

// Saves what a widget shows as a PNG under the build folder, so that a
// reviewer can look at a form after an offscreen test run. Header-only: the
// support library itself does not link Qt Widgets.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QList>
#include <QLayout>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The folder the pictures go to: <build>/screenshots (YALO_BUILD_DIR is set
// for every registered test), else "screenshots" in the working folder.
inline QString screenshotFolder()
{
    const QByteArray build = qgetenv("YALO_BUILD_DIR");
    const QString base = build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build);
    return QDir(base).absoluteFilePath(QStringLiteral("screenshots"));
}

// Runs the layout passes still waiting. A text given by a timer (a clock)
// while events were processed posts a layout request that only the next turn
// of the event loop would handle; until then the label keeps its old width.
// A request handled here may post one to the widget's parent, so the passes
// run until none is left (a window's layouts nest only so deep).
inline void settleLayouts(QWidget *window)
{
    if (!window)
        return;
    for (int pass = 0; pass < 16; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bool pending = false;
        QList<QLayout *> layouts = window->findChildren<QLayout *>();
        if (window->layout())
            layouts.prepend(window->layout());
        for (QLayout *layout : layouts) {
            QWidget *owner = layout->parentWidget();
            if (owner && owner->isVisible() && layout->activate())
                pending = true;
        }
        if (!pending)
            break;
    }
}

// Lays the widget out, paints it and writes <folder>/<name>.png. Returns the
// file's path, or an empty text when nothing could be written.
inline QString saveScreenshot(QWidget *widget, const QString &name)
{
    if (!widget || name.isEmpty())
        return QString();
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    QCoreApplication::processEvents();
    settleLayouts(widget);
    const QPixmap picture = widget->grab();
    if (picture.isNull())
        return QString();
    const QString folder = screenshotFolder();
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    return picture.save(path, "PNG") ? path : QString();
}
