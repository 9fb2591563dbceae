/*
 * Runs a private Xvfb server and drives it through Xlib. start launches it and connects, grab
 * reads the root window into a QImage, click sends a left click through XTest, and topLevelWindows
 * lists the root's mapped children. colourBox finds a colour's bounding box in a grabbed image.
 * The Display connection opened by start is shared by the other methods, each returning an empty
 * result or false while it is null, and the destructor closes it before stopping Xvfb.
 */
#include "xserver.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

XServer::~XServer()
{
    if (display)
        XCloseDisplay(display);
    // Terminate first; if Xvfb has not exited after ten seconds it is killed and given five more.
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(10000)) {
            xvfb.kill();
            xvfb.waitForFinished(5000);
        }
    }
}

bool XServer::start(const QSize &screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd: Xvfb picks a free display number and writes it to us.
    xvfb.setProgram(program);
    // A 1024×768 size gives "1024x768x24", a 24-bit screen; -nolisten tcp leaves only local
    // connections.
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
    // The channels are kept apart so that standard output carries only the display number.
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start();
    if (!xvfb.waitForStarted(10000)) {
        error = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray number;
    const QDeadlineTimer deadline(30000);
    // Reads until the newline that ends the number, for up to 30 s or until Xvfb exits.
    while (!number.contains('\n') && !deadline.hasExpired() && xvfb.state() == QProcess::Running) {
        xvfb.waitForReadyRead(200);
        number += xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error = QStringLiteral("Xvfb reported no display: ") + QString::fromLocal8Bit(xvfb.readAllStandardError());
        return false;
    }
    // For example, output "99\n" becomes the name ":99".
    name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    display = XOpenDisplay(name.toLatin1().constData());
    if (!display) {
        error = QStringLiteral("cannot open display ") + name;
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    // click depends on XTest, so a server without it fails here rather than at the first click.
    if (!XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
        error = QStringLiteral("the X server has no XTest");
        return false;
    }
    return true;
}

QImage XServer::grab() const
{
    if (!display)
        return QImage();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    // Captures the whole root window at its current size in one request.
    XImage *picture = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                AllPlanes, ZPixmap);
    if (!picture)
        return QImage();
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(picture, x, y);
            // A 24-bit TrueColor screen: red, green and blue by their masks.
            line[x] = qRgb(int((pixel & picture->red_mask) >> 16), int((pixel & picture->green_mask) >> 8),
                           int(pixel & picture->blue_mask));
        }
    }
    XDestroyImage(picture);
    return image;
}

bool XServer::click(const QPoint &at)
{
    if (!display)
        return false;
    // Screen -1 means the current one; the pointer moves first, then button 1 is pressed and
    // released, each flushed with XSync so the server gets them in order before this returns.
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
}

QList<QRect> XServer::topLevelWindows() const
{
    QList<QRect> windows;
    if (!display)
        return windows;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    // Only direct children of the root, in stacking order from bottom to top, and only viewable
    // ones are kept.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return windows;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            windows << QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    }
    if (children)
        XFree(children);
    return windows;
}

QRect colourBox(const QImage &image, const QColor &colour, int tolerance, int minimumPixels)
{
    // The box starts inverted so that the first matching pixel sets all four edges.
    int left = image.width(), top = image.height(), right = -1, bottom = -1, count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // A pixel matches when every channel is within tolerance, e.g. tolerance 20 against
            // (230,40,200) accepts (215,55,210).
            if (qAbs(qRed(p) - colour.red()) > tolerance || qAbs(qGreen(p) - colour.green()) > tolerance
                || qAbs(qBlue(p) - colour.blue()) > tolerance)
                continue;
            ++count;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    // Fewer matches than minimumPixels give a null rect; otherwise the corners are inclusive, so a
    // single pixel at (5,7) gives a 1×1 rect.
    if (count < minimumPixels)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
