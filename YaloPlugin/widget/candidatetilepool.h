#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "candidatetile.h"

class MyTableWidget;

// The candidate tiles of one grid, kept for the next list: emptying the grid
// hides its tiles instead of deleting them, and the next list refills them
// (texts, picture, overlays) instead of building new widgets. Tiles stay
// children of the grid; one deleted by its own code simply leaves the pool.
class CandidateTilePool : public QObject
{
    Q_OBJECT
public:
    // `prepare` runs once for each newly built tile after its first fill
    // (its connections). `buildParent`, when given, is the parent a new
    // tile is built and filled in before the grid takes it, as the window
    // built its tiles so far; otherwise tiles are built in the grid.
    CandidateTilePool(MyTableWidget *grid, std::function<void(CandidateTile *)> prepare, QObject *parent = nullptr,
                      QWidget *buildParent = nullptr);

    // Empties the grid; its tiles wait for the next list.
    void clear();
    // A tile for `record`, filled, not yet in the grid: a picture tile
    // (FreshInImg) or a plain one (FreshNoImg, `twoLineName` as its setData
    // takes it), built with these font sizes when none of them waits.
    CandidateTile *tile(const FLDATA &record, bool withPicture, bool twoLineName, int nameFontSize,
                        int priceFontSize, int numberFontSize);

    // Tiles kept beyond this many are deleted.
    static constexpr int keptTiles = 32;

private:
    struct Kept
    {
        QPointer<CandidateTile> tile;
        bool withPicture;
        int nameFontSize;
        int priceFontSize;
        int numberFontSize;
    };

    QPointer<MyTableWidget> grid;
    std::function<void(CandidateTile *)> prepare;
    QPointer<QWidget> buildParent;
    QList<Kept> waiting;   // hidden, not in the grid
    QList<Kept> shown;     // given out since the last clear
};
