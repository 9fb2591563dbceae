#pragma once

// Steps of the clerk's road shared by the system tests. Header-only.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QRect>
#include <QTimer>

#include "programfolder.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "xserver.h"

// The two tiles of a recognition as found on the screen by their pictures.
struct TilesOnScreen
{
    QRect first;    // the learned product's
    QRect second;
    QImage screen;  // the screen they were found on

    bool found() const { return !first.isEmpty() && !second.isEmpty(); }
    // The first tile stands before the second: left of it in the same row,
    // or in a row above.
    bool firstComesFirst() const
    {
        return first.center().y() < second.top()
               || (first.center().x() < second.center().x() && first.bottom() >= second.top());
    }
};

// Lays goods of `weight` (a stable reading) on the simulated scale and looks
// at the screen until the tiles with the two pictures show. A front end that
// was still starting when the goods came misses them: the platter is then
// emptied and loaded again; the empty readings go out in full first, and the
// program reads the port in order, so it sees them before the new weight.
inline TilesOnScreen layGoodsUntilTiles(ScaleSimulator &scale, const QByteArray &weight, XServer &screen,
                                        const ProgramFolder &program, const QColor &first, const QColor &second,
                                        int timeoutMs = 180000)
{
    TilesOnScreen tiles;
    const QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer reload(0);
    while (!deadline.hasExpired() && program.isRunning()) {
        if (reload.hasExpired()) {
            scale.repeat(QByteArray());
            for (int i = 0; i < 20; ++i)
                scale.send(dingjiangFrame("0.000"));
            scale.waitUntilSent(30000);
            scale.repeat(dingjiangFrame(weight));
            reload.setRemainingTime(20000);
        }
        // Looks again twice a second.
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        tiles.screen = screen.grab();
        tiles.first = colourBox(tiles.screen, first);
        tiles.second = colourBox(tiles.screen, second);
        if (tiles.found())
            break;
    }
    return tiles;
}
