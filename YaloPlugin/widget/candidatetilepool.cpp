#include "candidatetilepool.h"

#include "freshinimg.h"
#include "freshnoimg.h"
#include "mytablewidget.h"

CandidateTilePool::CandidateTilePool(MyTableWidget *grid, std::function<void(CandidateTile *)> prepare,
                                     QObject *parent, QWidget *buildParent)
    : QObject(parent), grid(grid), prepare(std::move(prepare)), buildParent(buildParent)
{
}

void CandidateTilePool::clear()
{
    if (!grid)
        return;
    const QList<QWidget *> taken = grid->takeAll();
    for (const Kept &kept : qAsConst(shown)) {
        // Only tiles that were still in the grid come back; the grid's other
        // widgets (none today) are not the pool's.
        if (kept.tile && taken.contains(kept.tile))
            waiting << kept;
    }
    shown.clear();
    for (QWidget *widget : taken) {
        bool ours = false;
        for (const Kept &kept : qAsConst(waiting))
            ours = ours || kept.tile == widget;
        if (!ours)
            widget->deleteLater();
    }
    while (waiting.size() > keptTiles) {
        if (CandidateTile *extra = waiting.takeFirst().tile)
            extra->deleteLater();
    }
}

CandidateTile *CandidateTilePool::tile(const FLDATA &record, bool withPicture, bool twoLineName, int nameFontSize,
                                       int priceFontSize, int numberFontSize)
{
    Kept kept{nullptr, withPicture, nameFontSize, priceFontSize, numberFontSize};
    for (int i = 0; i < waiting.size(); ++i) {
        const Kept &candidate = waiting.at(i);
        if (!candidate.tile) {
            waiting.removeAt(i--);
            continue;
        }
        if (candidate.withPicture == withPicture && candidate.nameFontSize == nameFontSize
            && candidate.priceFontSize == priceFontSize && candidate.numberFontSize == numberFontSize) {
            kept = waiting.takeAt(i);
            break;
        }
    }
    // Built in the grid itself unless told otherwise: a tile moved to
    // another parent after its style sheet is set is polished all over again.
    const bool built = !kept.tile;
    QWidget *parentWidget = buildParent ? buildParent.data() : grid.data();
    if (built) {
        if (withPicture)
            kept.tile = new FreshInImg(nameFontSize, priceFontSize, numberFontSize, parentWidget);
        else
            kept.tile = new FreshNoImg(nameFontSize, priceFontSize, numberFontSize, parentWidget);
    }
    if (withPicture)
        static_cast<FreshInImg *>(kept.tile.data())->setData(record);
    else
        static_cast<FreshNoImg *>(kept.tile.data())->setData(record, twoLineName);
    if (built && prepare)
        prepare(kept.tile);
    shown << kept;
    return kept.tile;
}
