#include "windowtranslucency.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

bool WindowTranslucency::available()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // The X platform watches the compositing manager's selection (_NET_WM_CM_Sn)
        // and answers a non-null resource while one runs.
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QScreen *screen = QGuiApplication::primaryScreen();
        return native && screen && native->nativeResourceForScreen(QByteArrayLiteral("compositingEnabled"), screen);
    }
    // Wayland and the desktop platforms always compose; offscreen and the
    // like show nothing behind a window.
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("windows")
           || platform == QLatin1String("cocoa");
}

void WindowTranslucency::apply(QWidget *widget)
{
    if (!widget)
        return;
    const bool seeThrough = !widget->isWindow() || available();
    widget->setAttribute(Qt::WA_TranslucentBackground, seeThrough);
    if (!seeThrough)
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
}
