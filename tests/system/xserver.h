#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// A private X server (Xvfb) for one system test: programs started with
// environment() draw on it, the test looks at its screen and clicks on it
// through XTest as a clerk's finger would.
class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // False, with errorString(), when Xvfb is missing or does not come up.
    bool start(const QSize &screen = QSize(1280, 1024));
    QString errorString() const { return error; }
    // ":<n>", for DISPLAY.
    QString displayName() const { return name; }

    // The whole screen as it is now.
    QImage grab() const;
    // Moves the pointer to `at` and presses and releases the left button.
    bool click(const QPoint &at);
    // Mapped top-level windows, in screen coordinates, bottom to top.
    QList<QRect> topLevelWindows() const;

private:
    QProcess xvfb;
    QString name;
    QString error;
    Display *display = nullptr;
};

// The bounding box of the pixels of `image` within `tolerance` (per channel)
// of `colour` whose count is at least `minimumPixels`; an empty rectangle
// when there are fewer.
QRect colourBox(const QImage &image, const QColor &colour, int tolerance = 12, int minimumPixels = 400);
